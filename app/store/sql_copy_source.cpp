/*
 * Registers a SQLite VFS that stands in front of the default one and hands calls on to it, except
 * for syncs and truncations of files that belong to a copy. A thread-local pointer links the two
 * sides: CopyTruncationSkip sets it, layer_open stores it in the file being opened, and layer_sync
 * and layer_truncate consult that stored pointer, so a file keeps the flag it was opened under
 * whatever the thread does later. Connections reach the layer by the name
 * store_copy_source_vfs_name returns, whose first call does the registering. The flag must outlive
 * the files opened under it, since they hold only its address.
 */
#include "app/store/sql_copy_source.h"

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "app/store/sql.h"

namespace kelvra::app {

namespace {

constexpr const char* kCopySourceVfsName = "kelvra-copy-source";

// The flag of the copy running on this thread, while one runs.
thread_local const std::atomic<bool>* running_copy_called_off = nullptr;

// A file of ours: the flag it was opened under, then SQLite's own file.
struct LayerFile {
  // Must stay the first member: SQLite hands back a sqlite3_file pointer, and the casts below turn
  // it into a LayerFile.
  sqlite3_file base;
  // Null for a file opened while no copy ran on the opening thread; such a file is synced and
  // truncated as usual.
  const std::atomic<bool>* called_off;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
// The real file starts right behind this struct in the same allocation, so the struct's size must
// keep it aligned. With 8-byte pointers and a 16-byte maximum alignment, two pointers make 16 and
// the check holds; a third would make 24 and fail.
static_assert(sizeof(LayerFile) % alignof(std::max_align_t) == 0);

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file)->real(); }
const sqlite3_io_methods* methods_of(sqlite3_file* file) { return real_of(file)->pMethods; }
sqlite3_vfs* real_vfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int layer_close(sqlite3_file* file) { return methods_of(file)->xClose(real_of(file)); }
int layer_read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  return methods_of(file)->xRead(real_of(file), out, amount, offset);
}
int layer_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  return methods_of(file)->xWrite(real_of(file), data, amount, offset);
}
// The files a copy writes are scratch, read once into the copy's archive
// and removed: syncing them only makes the copy, and a
// cancel that lands in the sync, wait for the disk. A file of a copy called
// off is going, so truncating it is waiting for nothing too.
bool opened_for_copy(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file)->called_off != nullptr; }
// The flag is loaded afresh on each call, so setting it from another thread affects files that are
// already open.
bool called_off(sqlite3_file* file) {
  const std::atomic<bool>* flag = reinterpret_cast<LayerFile*>(file)->called_off;
  return flag != nullptr && flag->load();
}
int layer_truncate(sqlite3_file* file, sqlite3_int64 size) {
  // Reports success with the file left at its old length, which layer_file_size will go on
  // reporting.
  if (called_off(file)) return SQLITE_OK;
  return methods_of(file)->xTruncate(real_of(file), size);
}
int layer_sync(sqlite3_file* file, int flags) {
  // Being opened under a skip is enough here; the flag's value plays no part, so a copy that runs
  // to its end is not synced either.
  if (opened_for_copy(file)) return SQLITE_OK;
  return methods_of(file)->xSync(real_of(file), flags);
}
int layer_file_size(sqlite3_file* file, sqlite3_int64* size) {
  return methods_of(file)->xFileSize(real_of(file), size);
}
int layer_lock(sqlite3_file* file, int level) { return methods_of(file)->xLock(real_of(file), level); }
int layer_unlock(sqlite3_file* file, int level) { return methods_of(file)->xUnlock(real_of(file), level); }
int layer_check_reserved(sqlite3_file* file, int* out) {
  return methods_of(file)->xCheckReservedLock(real_of(file), out);
}
int layer_file_control(sqlite3_file* file, int op, void* arg) {
  return methods_of(file)->xFileControl(real_of(file), op, arg);
}
int layer_sector_size(sqlite3_file* file) { return methods_of(file)->xSectorSize(real_of(file)); }
int layer_device(sqlite3_file* file) { return methods_of(file)->xDeviceCharacteristics(real_of(file)); }
int layer_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return methods_of(file)->xShmMap(real_of(file), region, size, extend, out);
}
int layer_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
  return methods_of(file)->xShmLock(real_of(file), offset, n, flags);
}
void layer_shm_barrier(sqlite3_file* file) { methods_of(file)->xShmBarrier(real_of(file)); }
int layer_shm_unmap(sqlite3_file* file, int delete_flag) {
  return methods_of(file)->xShmUnmap(real_of(file), delete_flag);
}
int layer_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return methods_of(file)->xFetch(real_of(file), offset, amount, out);
}
int layer_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return methods_of(file)->xUnfetch(real_of(file), offset, page);
}

// One table per version SQLite's own file answers with, so that SQLite never
// calls a method the file lacks.
sqlite3_io_methods layer_methods(int version) {
  sqlite3_io_methods methods{};
  methods.iVersion = version;
  methods.xClose = layer_close;
  methods.xRead = layer_read;
  methods.xWrite = layer_write;
  methods.xTruncate = layer_truncate;
  methods.xSync = layer_sync;
  methods.xFileSize = layer_file_size;
  methods.xLock = layer_lock;
  methods.xUnlock = layer_unlock;
  methods.xCheckReservedLock = layer_check_reserved;
  methods.xFileControl = layer_file_control;
  methods.xSectorSize = layer_sector_size;
  methods.xDeviceCharacteristics = layer_device;
  // SQLite reads the shared-memory methods only from version 2 on and the fetch pair only from
  // version 3 on; below that they stay null.
  if (version >= 2) {
    methods.xShmMap = layer_shm_map;
    methods.xShmLock = layer_shm_lock;
    methods.xShmBarrier = layer_shm_barrier;
    methods.xShmUnmap = layer_shm_unmap;
  }
  if (version >= 3) {
    methods.xFetch = layer_fetch;
    methods.xUnfetch = layer_unfetch;
  }
  return methods;
}
// Open files point into this array, so it has to last as long as they do. The entry for version v
// sits at index v - 1.
const sqlite3_io_methods kLayerMethods[3] = {layer_methods(1), layer_methods(2), layer_methods(3)};

int layer_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* layer = reinterpret_cast<LayerFile*>(file);
  // Null methods tell SQLite there is nothing to close, which has to hold if the real open fails
  // without setting its own.
  layer->base.pMethods = nullptr;
  layer->called_off = running_copy_called_off;
  sqlite3_vfs* real = real_vfs(vfs);
  // The real VFS gets itself as the first argument, not the layer, and the name pointer unchanged,
  // because SQLite keeps URI parameters behind a sqlite3_filename.
  const int rc = real->xOpen(real, name, layer->real(), flags, out_flags);
  const sqlite3_io_methods* methods = layer->real()->pMethods;
  // SQLite closes a file that has methods even when its open failed.
  if (methods != nullptr) {
    // Clamped to the three tables there are: a file answering version 4 gets the table for 3, one
    // answering 0 the table for 1.
    const int version = methods->iVersion < 1 ? 1 : (methods->iVersion > 3 ? 3 : methods->iVersion);
    layer->base.pMethods = &kLayerMethods[version - 1];
  }
  return rc;
}

int layer_delete(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  return real_vfs(vfs)->xDelete(real_vfs(vfs), name, sync_dir);
}
int layer_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return real_vfs(vfs)->xAccess(real_vfs(vfs), name, flags, out);
}
int layer_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return real_vfs(vfs)->xFullPathname(real_vfs(vfs), name, size, out);
}
void* layer_dl_open(sqlite3_vfs* vfs, const char* name) { return real_vfs(vfs)->xDlOpen(real_vfs(vfs), name); }
void layer_dl_error(sqlite3_vfs* vfs, int size, char* out) { real_vfs(vfs)->xDlError(real_vfs(vfs), size, out); }
// Returns a pointer to a function, hence the nested declarator.
void (*layer_dl_sym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return real_vfs(vfs)->xDlSym(real_vfs(vfs), handle, symbol);
}
void layer_dl_close(sqlite3_vfs* vfs, void* handle) { real_vfs(vfs)->xDlClose(real_vfs(vfs), handle); }
int layer_randomness(sqlite3_vfs* vfs, int size, char* out) {
  return real_vfs(vfs)->xRandomness(real_vfs(vfs), size, out);
}
int layer_sleep(sqlite3_vfs* vfs, int microseconds) { return real_vfs(vfs)->xSleep(real_vfs(vfs), microseconds); }
int layer_current_time(sqlite3_vfs* vfs, double* out) { return real_vfs(vfs)->xCurrentTime(real_vfs(vfs), out); }
int layer_last_error(sqlite3_vfs* vfs, int size, char* out) {
  return real_vfs(vfs)->xGetLastError(real_vfs(vfs), size, out);
}
int layer_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return real_vfs(vfs)->xCurrentTimeInt64(real_vfs(vfs), out);
}

sqlite3_vfs* make_layer_vfs() {
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  // xCurrentTimeInt64, forwarded below, exists only from VFS version 2 on.
  if (real == nullptr || real->iVersion < 2) std::abort();
  // Static because SQLite keeps the pointer it is given at registration.
  static sqlite3_vfs layer{};
  layer.iVersion = 2;
  // SQLite allocates this many bytes per file: the layer's part, then the real one's. With a
  // 16-byte LayerFile and a real size of 120, that is 136.
  layer.szOsFile = static_cast<int>(sizeof(LayerFile)) + real->szOsFile;
  layer.mxPathname = real->mxPathname;
  layer.zName = kCopySourceVfsName;
  layer.pAppData = real;
  layer.xOpen = layer_open;
  layer.xDelete = layer_delete;
  layer.xAccess = layer_access;
  layer.xFullPathname = layer_full_pathname;
  layer.xDlOpen = layer_dl_open;
  layer.xDlError = layer_dl_error;
  layer.xDlSym = layer_dl_sym;
  layer.xDlClose = layer_dl_close;
  layer.xRandomness = layer_randomness;
  layer.xSleep = layer_sleep;
  layer.xCurrentTime = layer_current_time;
  layer.xGetLastError = layer_last_error;
  layer.xCurrentTimeInt64 = layer_current_time_int64;
  // Registered once for the process and never made the default.
  if (sqlite3_vfs_register(&layer, 0) != SQLITE_OK) std::abort();
  return &layer;
}

}  // namespace

const char* store_copy_source_vfs_name() {
  // The static's initialiser runs once even when several threads make the first call together.
  static const sqlite3_vfs* registered = make_layer_vfs();
  return registered->zName;
}

// Skips nest: one for flag B made inside one for flag A puts A back when it ends. They must
// therefore end in reverse order, on the thread that made them.
CopyTruncationSkip::CopyTruncationSkip(const std::atomic<bool>& called_off) : previous_(running_copy_called_off) {
  running_copy_called_off = &called_off;
}

CopyTruncationSkip::~CopyTruncationSkip() { running_copy_called_off = previous_; }

}  // namespace kelvra::app
