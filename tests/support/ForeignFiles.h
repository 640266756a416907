// Files and folders of another owner, for tests of what flip must not trust or rewrite.
// Only root can make them: when the tests are started as root, they are made before
// main() drops to an ordinary user; otherwise the tests that need them skip.
#pragma once

#include <string>

struct ForeignFiles {
    std::string readOnlyFile;  // another owner's read-only file the user may read
    std::string linkedState;   // its "flip" is another owner's link to a world-writable folder
    std::string ownedState;    // its "flip" is another owner's world-writable folder
    std::string openFolder;    // the world-writable folder the link leads to
};

// Null when they could not be made.
const ForeignFiles* foreignFiles();
// Why they are missing, for a skip message.
const char* foreignFilesMissing();
