// The fixture for runs through the real start buttons: the run goes to its worker while
// the test handles the user-interface thread's events, as the program's own loop would.
#pragma once

#include "FlipTest.h"

#include <string>
#include <vector>

class RunTest : public FlipTest {
protected:
    void SetUp() override;    // also puts the shared run state back to its start values
    void TearDown() override; // lets a run that is still working end first

    // The target list as the selection commands leave it: these entries, this kind and
    // their number as the item count.
    void setTargets(const std::vector<std::string>& entries, TargetKind kind);
    void setRounds(const std::string& text);
    void setIncludeSubfolders(int value); // member and check box, as a click leaves them
    void click(int id);                   // a person's click, through the control

    // Clicks a start button and handles events until that run has ended.
    bool run(int startButton);
    bool waitForRunEnd();

    static const std::vector<int>& mainDialogControls(); // every control with an id of its own
    std::vector<int> disabledControls();                 // in the order of mainDialogControls
    bool dialogVisible();
};
