// The heap settings of every program that runs on jemalloc. jemalloc reads this string by name as it
// starts, and reads the environment's MALLOC_CONF after it, so a user's own setting still wins.
// Nothing calls into this file: the build has the linker keep it wherever it links jemalloc.
//
// narenas:4 — four arenas in all instead of four a core. Each arena keeps its own records and a
// partly used slab of each size it served: with thirty-odd arenas that was about 1 MB resident
// beside a million-entry tree, and more at a scan's peak. One arena saves a little more but made
// the viewer's parallel treemap render a tenth slower on eight cores (its threads met at the
// arena's locks); with four it stayed within a few per cent, inside the noise of its runs.
extern "C" {
const char* malloc_conf = "narenas:4";
}
