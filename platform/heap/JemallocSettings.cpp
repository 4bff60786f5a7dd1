// The heap settings of every program that runs on jemalloc. jemalloc reads this string by name as it
// starts, and reads the environment's MALLOC_CONF after it, so a user's own setting still wins.
// Nothing calls into this file: the build has the linker keep it wherever it links jemalloc.
//
// narenas:1 — one arena for every thread, instead of four a core. Each arena keeps its own
// records (some hundred kilobytes) and a partly used slab of each size it served, and a process
// makes one for each of its first threads: a first scan's threads made three in a process that had
// only one, 0.2 bytes an entry of a million-entry tree resident once it was done and 0.5 at the
// scan's peak, and a scan ran no slower with its threads sharing one. The compute pool's threads,
// which draw a picture together, are the exception: they take two arenas of their own
// (HeapArenas), made when the pool starts its threads; on one arena the treemap's render was some
// 5% slower.
//
// slab_sizes:1-4096:1 — blocks of up to 4 KB are carved from one-page slabs instead of slabs of up
// to seven pages. A slab stays resident while any block in it lives, and each arena keeps a partly
// used slab of every size it served: a scan, whose records' paths are freed on another thread and
// in another order than they were made, left some 1.5 MB of its slabs unused at its peak on a
// million entries. One-page slabs cut that peak by about 1 MB (and the finished tree by 0.1 MB);
// the thread caches, which hold up to twice a slab's blocks of each size, shrink with them. The
// scan and the viewer ran no slower. The price: sizes that do not divide a page leave its end
// unused (a quarter or more only for the rare 1.5, 2.5 and 3 KB blocks).
extern "C" {
const char* malloc_conf = "narenas:1,slab_sizes:1-4096:1";
}
