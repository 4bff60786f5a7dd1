// jemalloc's settings for every program that runs on it, read once at its first allocation
// (MALLOC_CONF in the environment still overrides them). The build links this definition into
// each program linked with jemalloc.
// One arena: each of a scan's threads (walkers, producer, tree builder) would otherwise take an
// arena of its own, with its own partly used slabs and its own freed pages, all resident at the
// scan's peak. Outside a scan's build (PrefaultedChunkSource::Burst) freed pages keep jemalloc's
// default decay: giving them back sooner makes the viewer fault them in again each time it lays
// out or draws a large tree.
extern "C" const char* const malloc_conf = "narenas:1";
