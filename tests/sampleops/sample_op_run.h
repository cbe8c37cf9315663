// Running a sample operation on vectors, and a progress dialog of the tests' own bound in its place.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/sample_ops.h"
#include "core/modal_progress.h"

using Floats = std::vector<float>;

struct OpCall
{
    bool mono = true;
    int32_t anchor = 0;
    int32_t first = 0;
    int32_t end = 0;
    int32_t parameter = 0;
};

// The result as floats, or nothing when the operation gave null; a null result must also give 0 frames.
inline std::optional<Floats> RunOp(SampleOperation op, const OpCall& call, const Floats& source,
                                   const Floats& second = {})
{
    const uint32_t channels = call.mono ? 1 : 2;
    float* const unwritten = reinterpret_cast<float*>(alignof(float));
    float* out = unwritten;
    uint32_t outFrames = 12345;
    op(out, outFrames, call.mono ? 1 : 0, call.anchor, call.first, call.end, call.parameter,
       source.empty() ? nullptr : source.data(), static_cast<uint32_t>(source.size() / channels),
       second.empty() ? nullptr : second.data(), static_cast<uint32_t>(second.size() / channels));
    if (out == unwritten) {
        ADD_FAILURE() << "the operation left its result unwritten";
        return std::nullopt;
    }
    if (!out) {
        EXPECT_EQ(outFrames, 0u);
        return std::nullopt;
    }
    std::unique_ptr<float[]> owned(out);
    return Floats(out, out + size_t{outFrames} * channels);
}

// The modal dialog as the operations see it: it records every progress report and raises its cancel flag
// from the given question on (counting from 1; 0 never).
class BoundProgress
{
public:
    explicit BoundProgress(int cancelFromQuestion = 0)
    {
        current_ = this;
        cancelFrom_ = cancelFromQuestion;
        static const ModalProgressHooks hooks{nullptr, &SetProgress, &CancelRequested};
        BindModalProgress(&hooks);
    }
    ~BoundProgress()
    {
        BindModalProgress(nullptr);
        current_ = nullptr;
    }
    BoundProgress(const BoundProgress&) = delete;
    BoundProgress& operator=(const BoundProgress&) = delete;

    const std::vector<int32_t>& Reports() const { return reports_; }
    int Questions() const { return questions_; }

private:
    static void SetProgress(int32_t value, bool) { current_->reports_.push_back(value); }
    static bool CancelRequested()
    {
        ++current_->questions_;
        return current_->cancelFrom_ > 0 && current_->questions_ >= current_->cancelFrom_;
    }

    static inline BoundProgress* current_ = nullptr;
    int cancelFrom_ = 0;
    int questions_ = 0;
    std::vector<int32_t> reports_;
};
