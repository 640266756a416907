// How the engine tells the user what it does: the main dialog implements it. Services
// never reach it; they return outcomes, and the transforms, the walk and the driver
// turn those into lines and boxes here.
#pragma once

#include "engine/platform.h"

#include <cstdint>
#include <initializer_list>

class RunReporter {
public:
    // Lines at the top of the message list, each followed by a data exchange in the
    // given direction. Lines logged together take one visit to the user-interface thread.
    virtual void LogLines(std::initializer_list<const char*> lines, BOOL saveAndValidate) = 0;
    void LogLine(const char* text, BOOL saveAndValidate) { LogLines({text}, saveAndValidate); }
    // The count in the remaining box, and what the box shows now (the user may type into it).
    virtual void ShowRemaining(int64_t count) = 0;
    virtual CString RemainingText() = 0;
    // A message box owned by the main dialog; the caller waits until it is dismissed.
    virtual int ShowBox(const char* text, UINT type) = 0;

protected:
    ~RunReporter() = default;
};
