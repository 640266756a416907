// Room for a copy back where the file itself lives: writing a result over a file in
// place can need new blocks (for its holes, and for blocks a snapshot or a reflink copy
// keeps), and a copy that runs out of them part-way leaves the file half new.
#pragma once

#include "engine/platform.h"

enum class TargetRoom {
    Enough, // the copy needs no new blocks, or they are there (reserved where that holds)
    Short,  // the filesystem has too little room left: nothing was changed
};

// Looks at the file open as fd, whose look is now, and reserves what its copy back needs
// where the filesystem honours that. Reserving changes the file's times, so now is taken
// again after it. A filesystem that gives no figures is trusted, as before. promised: what
// copies back queued before it will take from the same filesystem without a reservation,
// which the room it reports still counts; unreserved is set to what this one will take so.
TargetRoom EnsureRoomForOverwrite(int fd, crt::FileIdentity& now, int64_t promised, int64_t& unreserved);
