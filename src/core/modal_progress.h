// The interface root's modal dialog as the layers below the interface see it: loaders, sample operations and
// worker threads report progress and read the cancel flag through these, and the interface root binds them
// when it is built. Unbound, reports go nowhere and nothing is ever cancelled.
#pragma once

#include <cstdint>

struct ModalProgressHooks {
    void (*setProgressRange)(int32_t total, int32_t current, bool reset) = nullptr;
    // value -1 fills the bar; with add, value is added to the current position
    void (*setProgress)(int32_t value, bool add) = nullptr;
    bool (*cancelRequested)() = nullptr;
    // Whether the dialog shows a progress bar now.
    bool (*progressShown)() = nullptr;
    // A message dialog with an OK button, queued behind those already open (the song loader's missing plug-ins).
    void (*showMessage)(const char* title, const char* text, uint32_t flags) = nullptr;
};

// Binds (or with null, unbinds) the dialog's hooks; the caller keeps the table alive while bound.
void BindModalProgress(const ModalProgressHooks* hooks);

// Each is callable from any thread; the bound dialog guards itself.
void ModalSetProgressRange(int32_t total, int32_t current, bool reset);
void ModalSetProgress(int32_t value, bool add = false);
bool ModalCancelRequested();
bool ModalProgressShown();
// False, and nothing shown, while no dialog is bound.
bool ModalShowMessage(const char* title, const char* text, uint32_t flags);
