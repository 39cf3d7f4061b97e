#include "storage/FileLayer.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

// SQLite's file layer opens a write-ahead journal with "create", and a journal opened so syncs
// its folder too at its first sync, so that a journal just made cannot vanish with a power cut.
// Each handle opens the journal anew: every first write of a fresh handle paid a second disk
// sync, for a journal whose entry in its folder was on disk long before.
//
// This layer over the system's one opens the journal without "create" while the process keeps
// another handle on it whose opening with "create" has synced the folder since: such a handle
// holds a shared lock on the database, so no one can delete the journal meanwhile and the one
// opened is the very file whose entry is known to be on disk. Otherwise, or when the journal
// cannot be opened so, it is opened as before. Every other file goes straight to the system's
// layer.
//
// Run by the superuser, SQLite gives each journal it opens the owner of its database, even when
// it has it already; that change of nothing still marks the file's metadata as changed, and the
// next sync writes them out too. The owner is now given only when it differs.
namespace storage::engine {

namespace {

int changeOwnerIfNeeded(int file, uid_t owner, gid_t group) {
    struct stat status;
    if (fstat(file, &status) == 0 && status.st_uid == owner && status.st_gid == group)
        return 0;
    return fchown(file, owner, group);
}

struct JournalState {
    int open = 0;        // journal files of this process open on that path
    bool synced = false; // its folder synced since the first of them was opened
};

std::mutex journalsMutex;
std::unordered_map<std::string, JournalState> journals; // by journal path

sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs layer;

// A journal file: this header, then the system layer's file.
struct JournalFile {
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;       // SQLite keeps the name unchanged until the file is closed
    bool folderSyncPending; // opened with "create": its first sync also syncs the folder
};

sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<JournalFile*>(file)->real;
}

int journalClose(sqlite3_file* file) {
    auto* journal = reinterpret_cast<JournalFile*>(file);
    const int rc = journal->real->pMethods->xClose(journal->real);
    const std::lock_guard lock(journalsMutex);
    const auto state = journals.find(journal->path);
    if (state != journals.end() && --state->second.open == 0)
        journals.erase(state);
    return rc;
}

int journalSync(sqlite3_file* file, int flags) {
    auto* journal = reinterpret_cast<JournalFile*>(file);
    const int rc = journal->real->pMethods->xSync(journal->real, flags);
    if (rc == SQLITE_OK && journal->folderSyncPending) {
        journal->folderSyncPending = false;
        const std::lock_guard lock(journalsMutex);
        journals[journal->path].synced = true;
    }
    return rc;
}

int journalRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int journalWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int journalTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return real(file)->pMethods->xTruncate(real(file), size);
}

int journalFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
}

int journalLock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xLock(real(file), level);
}

int journalUnlock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xUnlock(real(file), level);
}

int journalCheckReservedLock(sqlite3_file* file, int* reserved) {
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int journalFileControl(sqlite3_file* file, int op, void* argument) {
    return real(file)->pMethods->xFileControl(real(file), op, argument);
}

int journalSectorSize(sqlite3_file* file) {
    return real(file)->pMethods->xSectorSize(real(file));
}

int journalDeviceCharacteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int journalShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** map) {
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, map);
}

int journalShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}

void journalShmBarrier(sqlite3_file* file) {
    real(file)->pMethods->xShmBarrier(real(file));
}

int journalShmUnmap(sqlite3_file* file, int deleteFlag) {
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int journalFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    return real(file)->pMethods->xFetch(real(file), offset, amount, page);
}

int journalUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return real(file)->pMethods->xUnfetch(real(file), offset, page);
}

// The methods of a journal file; those beyond the system file's version are left out.
sqlite3_io_methods journalMethods(int version) {
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = journalClose;
    methods.xRead = journalRead;
    methods.xWrite = journalWrite;
    methods.xTruncate = journalTruncate;
    methods.xSync = journalSync;
    methods.xFileSize = journalFileSize;
    methods.xLock = journalLock;
    methods.xUnlock = journalUnlock;
    methods.xCheckReservedLock = journalCheckReservedLock;
    methods.xFileControl = journalFileControl;
    methods.xSectorSize = journalSectorSize;
    methods.xDeviceCharacteristics = journalDeviceCharacteristics;
    if (version >= 2) {
        methods.xShmMap = journalShmMap;
        methods.xShmLock = journalShmLock;
        methods.xShmBarrier = journalShmBarrier;
        methods.xShmUnmap = journalShmUnmap;
    }
    if (version >= 3) {
        methods.xFetch = journalFetch;
        methods.xUnfetch = journalUnfetch;
    }
    return methods;
}

const sqlite3_io_methods* methodsFor(int version) {
    static const sqlite3_io_methods methods[] = {journalMethods(1), journalMethods(2),
                                                 journalMethods(3)};
    return &methods[std::clamp(version, 1, 3) - 1];
}

// Opens the system file at `file`, leaving no half-open file behind on failure.
int openReal(const char* name, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = systemVfs->xOpen(systemVfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK && file->pMethods) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
    }
    return rc;
}

int layerOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (!(flags & SQLITE_OPEN_WAL) || !name)
        return systemVfs->xOpen(systemVfs, name, file, flags, outFlags);

    auto* journal = reinterpret_cast<JournalFile*>(file);
    journal->base.pMethods = nullptr;
    journal->real = reinterpret_cast<sqlite3_file*>(journal + 1);
    journal->real->pMethods = nullptr;
    journal->path = name;
    journal->folderSyncPending = false;

    bool known = false;
    {
        // Counted at once: from here on a handle of this process, the one opening, holds the
        // shared lock.
        const std::lock_guard lock(journalsMutex);
        JournalState& state = journals[name];
        known = state.open > 0 && state.synced;
        ++state.open;
    }
    int rc = SQLITE_CANTOPEN;
    if (known && (flags & SQLITE_OPEN_CREATE))
        rc = openReal(name, journal->real, flags & ~SQLITE_OPEN_CREATE, outFlags);
    if (rc != SQLITE_OK) {
        rc = openReal(name, journal->real, flags, outFlags);
        journal->folderSyncPending = rc == SQLITE_OK && (flags & SQLITE_OPEN_CREATE);
    }
    if (rc != SQLITE_OK) {
        const std::lock_guard lock(journalsMutex);
        const auto state = journals.find(name);
        if (state != journals.end() && --state->second.open == 0)
            journals.erase(state);
        return rc;
    }
    journal->base.pMethods = methodsFor(journal->real->pMethods->iVersion);
    return SQLITE_OK;
}

int layerDelete(sqlite3_vfs*, const char* name, int syncFolder) {
    return systemVfs->xDelete(systemVfs, name, syncFolder);
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return systemVfs->xAccess(systemVfs, name, flags, result);
}

int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return systemVfs->xFullPathname(systemVfs, name, size, out);
}

void* layerDlOpen(sqlite3_vfs*, const char* name) {
    return systemVfs->xDlOpen(systemVfs, name);
}

void layerDlError(sqlite3_vfs*, int size, char* message) {
    systemVfs->xDlError(systemVfs, size, message);
}

void (*layerDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return systemVfs->xDlSym(systemVfs, library, symbol);
}

void layerDlClose(sqlite3_vfs*, void* library) {
    systemVfs->xDlClose(systemVfs, library);
}

int layerRandomness(sqlite3_vfs*, int size, char* out) {
    return systemVfs->xRandomness(systemVfs, size, out);
}

int layerSleep(sqlite3_vfs*, int microseconds) {
    return systemVfs->xSleep(systemVfs, microseconds);
}

int layerCurrentTime(sqlite3_vfs*, double* now) {
    return systemVfs->xCurrentTime(systemVfs, now);
}

int layerGetLastError(sqlite3_vfs*, int size, char* message) {
    return systemVfs->xGetLastError(systemVfs, size, message);
}

int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return systemVfs->xCurrentTimeInt64(systemVfs, now);
}

int layerSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return systemVfs->xSetSystemCall(systemVfs, name, call);
}

sqlite3_syscall_ptr layerGetSystemCall(sqlite3_vfs*, const char* name) {
    return systemVfs->xGetSystemCall(systemVfs, name);
}

const char* layerNextSystemCall(sqlite3_vfs*, const char* name) {
    return systemVfs->xNextSystemCall(systemVfs, name);
}

const char* registerLayer() {
    systemVfs = sqlite3_vfs_find(nullptr);
    if (!systemVfs)
        return nullptr;
    layer = sqlite3_vfs{};
    layer.iVersion = std::min(systemVfs->iVersion, 3);
    layer.szOsFile = int(sizeof(JournalFile)) + systemVfs->szOsFile;
    layer.mxPathname = systemVfs->mxPathname;
    layer.zName = "calvora";
    layer.xOpen = layerOpen;
    layer.xDelete = layerDelete;
    layer.xAccess = layerAccess;
    layer.xFullPathname = layerFullPathname;
    layer.xDlOpen = layerDlOpen;
    layer.xDlError = layerDlError;
    layer.xDlSym = layerDlSym;
    layer.xDlClose = layerDlClose;
    layer.xRandomness = layerRandomness;
    layer.xSleep = layerSleep;
    layer.xCurrentTime = layerCurrentTime;
    layer.xGetLastError = layerGetLastError;
    if (layer.iVersion >= 2)
        layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
    if (layer.iVersion >= 3) {
        layer.xSetSystemCall = layerSetSystemCall;
        layer.xGetSystemCall = layerGetSystemCall;
        layer.xNextSystemCall = layerNextSystemCall;
    }
    // Only the superuser's SQLite gives owners; the system layer's table is left alone otherwise.
    if (geteuid() == 0 && systemVfs->iVersion >= 3 &&
        systemVfs->xGetSystemCall(systemVfs, "fchown"))
        systemVfs->xSetSystemCall(systemVfs, "fchown",
                                  reinterpret_cast<sqlite3_syscall_ptr>(changeOwnerIfNeeded));
    if (sqlite3_vfs_register(&layer, 0) != SQLITE_OK)
        return nullptr;
    return layer.zName;
}

} // namespace

const char* fileLayer() {
    static const char* const name = registerLayer();
    return name;
}

} // namespace storage::engine
