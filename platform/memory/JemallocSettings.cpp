// The heap settings of every program that runs on jemalloc. jemalloc reads this string by name as it
// starts, and reads the environment's MALLOC_CONF after it, so a user's own setting still wins.
// Nothing calls into this file: the build has the linker keep it wherever it links jemalloc.
//
// narenas:4 — four arenas in all instead of four a core. Each arena keeps its own records and a
// partly used slab of each size it served: with thirty-odd arenas that was about 1 MB resident
// beside a million-entry tree, and more at a scan's peak. One arena saves a little more but made
// the viewer's parallel treemap render a tenth slower on eight cores (its threads met at the
// arena's locks); with four it stayed within a few per cent, inside the noise of its runs.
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
const char* malloc_conf = "narenas:4,slab_sizes:1-4096:1";
}
