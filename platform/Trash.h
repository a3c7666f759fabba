#pragma once

#include <QString>

namespace platform {

struct TrashResult {
    bool ok = false;
    QString trashedPath; // where the file now lies, when ok
    QString error;       // why it stayed where it was, when not ok
};

// Moves a file or folder to the user's desktop trash (the freedesktop.org trash, as file managers show it).
// Never deletes and never hangs: a name too long for the trash's bookkeeping or a trash whose folders are
// broken or not writable gives a failure, and the file stays where it was.
TrashResult moveToTrash(const QString& path);

// The longest file name, in encoded bytes, that can go to the trash: its info file adds ".trashinfo" and a
// name already taken in the trash gets a "-NNNN" counter, and both must fit into one file name.
inline constexpr int kMaxTrashNameBytes = 255 - 10 - 5;

} // namespace platform
