// Text in a bitmap font: cInterfaceText draws it on one line or wrapped, through a window of its lines;
// cInterfaceEditText makes it editable with a caret, keys, limits and an end-of-edit callback; cInterfaceTextPane
// frames either of them, with a vertical scroll bar over the lines when asked.
//
// Typed characters arrive as the window's character messages, bytes of the program's code page (the window
// service converts the text input and drops what the code page cannot hold).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interface_object.h"

class Font;
class TFunctor;
class cInterfaceScrollBar;

// Edit field flags of the object flag word.
constexpr uint32_t EDIT_ENTER_ENDS = 0x200;
constexpr uint32_t EDIT_WIDTH_LIMIT = 0x400;     // a character is refused when the line would reach the wrap width
constexpr uint32_t EDIT_FILE_NAME = 0x800;       // file-name characters only
constexpr uint32_t EDIT_STARTS_EMPTY = 0x1000;   // cleared when editing begins, back when it ends still empty
constexpr uint32_t EDIT_CARET_AT_MOUSE = 0x2000; // beginning to edit puts the caret at the mouse

// Text pane flags.
constexpr uint32_t PANE_SOLID_SCROLL_BAR = 0x200;
constexpr uint32_t PANE_TEXTURED_SCROLL_BAR = 0x400;
constexpr uint32_t PANE_EDIT_FIELD = 0x800;

// The fonts' line break, which typed text may not contain.
constexpr char kTextLineBreak = '^';

class cInterfaceText : public cInterfaceObject
{
public:
    // No parent. Without a font an assertion is logged, and the text draws and measures nothing.
    cInterfaceText(const char* initialText, Font* textFont, float wrapWidth, uint32_t textColour, uint32_t align);

    // Draws the window of lines so that the first visible one lands at y; then the input, unless the font is
    // measuring for a caret.
    void Render(float atX, float atY) override;
    virtual void HandleInput() {}

    // Sets the editing byte without beginning or ending an edit.
    void SetEditing(bool on) { editing = on ? 1 : 0; }
    void SetText(const char* newText) { text = newText ? newText : ""; }
    const char* GetText() const { return text.c_str(); }
    // The distance of two lines.
    float LineAdvance() const;

    std::string text;
    Font* font;
    float wrap; // 0 or less: one line
    uint32_t colour;
    uint32_t alignment; // font flags
    int32_t lineCount = 0;
    int32_t firstVisibleLine = 0;
    int32_t lastVisibleLine = 99999;
    uint8_t editing = 0;
    uint8_t inputAllowed = 1;

protected:
    // Draws (or, with a glyph callback on the font, only lays out) the text; the line count.
    int32_t DrawLines(float atX, float atY);
};

class cInterfaceEditText : public cInterfaceText
{
public:
    // The end callback is owned and called as Call(this field, 0) once per edit; it may be null.
    cInterfaceEditText(const char* initialText, Font* textFont, float fieldWidth, uint32_t textColour, uint32_t align,
                       TFunctor* endCallback);
    ~cInterfaceEditText() override;

    void Render(float atX, float atY) override;
    // A press inside begins, one outside ends, a right press cancels; while editing, the keys.
    void HandleInput() override;

    void BeginEdit();
    // Only while editing: the caret goes, the end callback is called last (it may delete this field).
    void EndEdit();
    void HandleKeys();
    void MoveCaret(int32_t delta, bool force);
    // A negative x means the mouse position.
    void PlaceCaretAt(float atX, float atY, bool force);
    void ScrollToCaret();
    bool IsCharAllowed(char c) const;
    // Owned; the one it replaces is deleted.
    void SetEndCallback(TFunctor* endCallback);
    void SetMeasureFont(Font* font, float width)
    {
        measureFont = font;
        measureWidth = width;
    }
    bool IsEditing() const { return editing != 0; }

    float caretX = 0.0f; // the caret glyph's top-left, relative to where the field was drawn
    float caretY = 0.0f;
    int32_t caretLine = 0;
    int32_t caretIndex = -1; // -1 while no caret is placed
    int32_t maxLength = -1;  // -1 for none
    TFunctor* endCallbackFunctor = nullptr;
    Font* measureFont = nullptr;
    float measureWidth = 0.0f;
    std::string savedText;
    uint8_t editEnabled = 1;

private:
    struct GlyphReport
    {
        float x;
        float y;
        int32_t index;
        int32_t line;
    };
    uint32_t OnGlyphPlaced(void* sender, void* data);
    // Lays the text out again at the last position without drawing, collecting a report for every glyph and
    // the end of the text.
    void Measure();
    // Takes the report as the caret and brings its line into the window.
    void TakeCaret(const GlyphReport& report);
    void RestartCaretPulse();

    TFunctor* glyphCallback_ = nullptr; // owned
    std::vector<GlyphReport> reports_;
    float widestLineDrawn_ = 0.0f;      // of this field's last drawing
};

class cInterfaceTextPane : public cInterfaceObject
{
public:
    cInterfaceTextPane(cInterfaceObject* parentObject, const char* initialText, Font* textFont, float paneWidth,
                       float paneHeight, uint32_t textColour, uint32_t align, uint32_t paneFlags);
    ~cInterfaceTextPane() override;
    void Render(float atX, float atY) override;
    uint32_t OnScrollBarMoved(void* sender, void* data);

    cInterfaceText* GetTextObject() const { return textObject; }
    // The text object as an edit field; null when the pane shows plain text.
    cInterfaceEditText* GetEditField() const;

    int32_t firstLine = 0;
    float textOffsetX = 0.0f;
    cInterfaceText* textObject = nullptr;   // owned
    cInterfaceScrollBar* scrollBar = nullptr; // owned, or null
};
