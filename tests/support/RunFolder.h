// Each test program runs inside a private folder of its own: a copy of the inputs the
// tests read (the golden files), a folder for the pictures they keep, and their home,
// state and temp folders. When started as root, the tests run as user nobody, who owns
// that folder, so the checkout itself need not be readable by others. Afterwards the
// starting process keeps the pictures in build/test-artifacts and removes the folder, so
// a run leaves nothing in /tmp or in the user's own folders.
#pragma once

#include <optional>
#include <string>

// In the starting process: runs the tests in a child and returns its exit status. In
// the child that is to run the tests (and in a test program started inside a run)
// returns nothing.
std::optional<int> runTestsInPrivateFolder();

// A path inside the current run's folder: "golden/NAME" for an input, "artifacts/NAME"
// for a picture to keep.
std::string runFolderPath(const std::string& name);
