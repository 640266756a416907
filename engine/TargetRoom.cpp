#include "engine/TargetRoom.h"

TargetRoom EnsureRoomForOverwrite(int fd, crt::FileIdentity& now, int64_t promised, int64_t& unreserved)
{
    unreserved = 0;
    crt::OverwriteSpace space;
    if (!crt::overwriteSpace(fd, &space))
        return TargetRoom::Enough;
    const int64_t needed = now.length - space.allocated + space.copied;
    if (needed <= 0)
        return TargetRoom::Enough;
    // The filesystem's own bookkeeping for the new blocks (extent trees, copied metadata)
    // comes on top; asking a little more keeps a refused file from being reserved
    // part-way, which fills the disk without helping.
    const int64_t asked = needed + needed / 64;
    if (space.available < promised + asked)
        return TargetRoom::Short;
    // Where shared blocks cannot be reserved (btrfs: its fallocate leaves them shared and
    // says it succeeded), the room reported is what there is to go by.
    if (space.copied > 0 && !space.reservesCopies) {
        unreserved = asked;
        return TargetRoom::Enough;
    }
    switch (crt::reserveOverwrite(fd, now.length)) {
    case crt::ReserveResult::Reserved:
        crt::fileIdentity(fd, &now);
        return TargetRoom::Enough;
    case crt::ReserveResult::NoRoom:
        return TargetRoom::Short;
    case crt::ReserveResult::NotDone:
        break;
    }
    unreserved = asked;
    return TargetRoom::Enough;
}
