#pragma once
// Holds a rich editor's changes together as one step of its undo and one change notice.

#include "editors/RichEditEx.h"

namespace orrelin {

class T_RichBatch {
public:
    explicit T_RichBatch(T_RichEditEx& editor) : editor_(editor) { editor_.BeginBatch(); }
    ~T_RichBatch() { editor_.EndBatch(); }
    T_RichBatch(const T_RichBatch&) = delete;
    T_RichBatch& operator=(const T_RichBatch&) = delete;

private:
    T_RichEditEx& editor_;
};

} // namespace orrelin
