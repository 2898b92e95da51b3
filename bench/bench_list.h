// Every benchmark of bkn_bench, one line each. BKN_BENCH(nav) is the benchmark started as
// build/bench/bkn_nav_bench (a link to bkn_bench) or as `bkn_bench nav`: its source is
// nav_bench.cpp and its entry nav_bench::run, the program's main as it was. Its sources and
// links are made from this list (bench/CMakeLists.txt reads it), so a new benchmark is its
// source file and one line here. Read twice, with BKN_BENCH defined each time.

// navigation: findPath against a plain cell A* on generated maps
BKN_BENCH(nav)

// terrain: build and ground bakes of generated maps, time and peak memory per stage
BKN_BENCH(terrain)

// simulation core: registry churn and views, an empty tick, placement tests per second
BKN_BENCH(sim)

// world build: every shipped map and a generated 4096 m map, time per stage and peak memory;
//   the open in the editor with the longest gap between heartbeats
BKN_BENCH(world)

// renderer: frames of a shipped map's ground at 1280 x 720, per pass and per feature off, beside a plain
//   heightfield program of the same grid (needs an X server)
BKN_BENCH(render)

// editor open: every shipped map opened as a user's start does, time per stage up to the
//   first frame, beside the world build alone (needs an X server)
BKN_BENCH(open)

// models: per shipped model file, loadGltf beside a bare tinygltf parse, and the model cache's load with
//   its uploads; a Game frame with 2,000 units beside none (needs an X server)
BKN_BENCH(model)

// road meshes: Proving and the generated 4096 m map, the road mesh build per stage on one core with its
//   vertices, triangles, bytes and peak memory, beside every road as one flat ribbon
BKN_BENCH(road)

// town meshes: Proving and a generated dense town, the full town build and one tile rebuild on one core with
//   their triangles, bytes and peak memory, beside every building as one box
BKN_BENCH(town)

// countryside: the fields, wildlife and outskirts stages of Proving and a generated 4096 m map on one core
//   beside the woods stage, a flat 8000 m map's farmland, and one frame of 1,000 animals beside a plain loop
BKN_BENCH(countryside)

// editor tools: a cache and a building click on the generated 4096 m map against the full rebuild,
//   stacked roads among 5,000 against all pairs, the undo history's ground, on one core
BKN_BENCH(editor_tools)

// Scatter: one scatterProps call among 50,000 placed props on the generated 4096 m map against the full
//   rebuild, on one core
BKN_BENCH(scatter)

// Land use: a 300 m Land use area with its relay and the relay alone on the generated 4096 m map with
//   50,000 placed props against the full rebuild, on one core
BKN_BENCH(land_use)

// whole-map operations: copy, paste, mirror, resize, heightmap export and import and the map check on the
//   generated 4096 m map with 8 starts against its full rebuild, on one core
BKN_BENCH(whole_map)

// Outliner: a UI frame with the "Props" section open among 50,000 placed props on the generated 4096 m map
//   beside a plain loop formatting and filtering the same rows, on one core (no display)
BKN_BENCH(outliner)

// missions: parseIni and the mission reader against parseIni alone for every shipped mission file and a
//   generated file of 5,000 triggers, on one core; the records' bytes per line
BKN_BENCH(mission)

// mission editor: a noted edit (undo snapshot and check) and a read and write of the mission file against
//   parseIni of the same text, for every shipped mission file and a generated one; 200 undo snapshots' memory
BKN_BENCH(mission_edit)

// battle: 1,000 units of four seats moving in groups on the generated 4096 m map, ticks per second of the
//   whole tick and of each phase on one core, route searches, and the uniform grid's neighbour searches beside
//   a plain loop over all pairs, with its bytes
BKN_BENCH(battle)

// economy: 8 seats with 20 structures each, busy factories, harvesters, builders and loaded transports on
//   a generated 2048 m map, ticks per second of the whole tick and of the economy phase on one core, each
//   economy system's share and peak memory
BKN_BENCH(economy)

// world systems: the town check, the fence-block refresh, a bridge falling and 200 trains on the generated
//   4096 m map with 10,000 units of four seats, each beside a plain baseline, on one core
BKN_BENCH(world_systems)

// jets: 600 jets of four seats flying sorties from 40 airfields and 10 carriers on the generated 4096 m map,
//   the jets' share of the movement and economy phases on one core beside their conflict tests and base
//   searches done by a plain walk over every jet and structure
BKN_BENCH(jet)

// match: a scripted 8-seat match with a generated mission of 200 triggers and waves on a generated 2048 m
//   map, ticks per second of the whole tick and of the mission phase on one core; on a 10,000-unit world one
//   stateDigest beside a plain FNV-1a over the same bytes, and a Spawn of 2,000 units onto a crowd beside a
//   free-spot search walking every unit
BKN_BENCH(match)

// computer players: Proving with four computer seats beside the same match without them, on one core
BKN_BENCH(ai)

// effects: updateDelayedBursts and draw with 5,000 particles and a busy fight's decals, marks, lights and
//   rings on one core; a shipped map's Game frame with them beside none (needs an X server); a tick's wear of
//   500 moving tracked vehicles with the changed rectangle's copy or upload beside a plain loop
BKN_BENCH(effects)

// overlays: the fog texture's update on an 8,000 m map's fog grid beside a plain loop easing the same
//   window and band, and the passability view over a generated 4,000 m map at the farthest zoom, on one core
BKN_BENCH(overlay)

// texture compression: BC5 PSNR of the shipped normal maps beside an exhaustive endpoint search, and
//   compressLevel's megapixels per second on 1 and 8 threads beside a plain loop of the same search
BKN_BENCH(texture_compression)

// match start: Game::startMatch beside Game::openEditor of the same map, and stageMatchWorld beside
//   buildMatchWorld alone, on one core without a window, for Kessel and Proving
BKN_BENCH(match_start)

// HUD: the command bar and superweapon panel of a busy base at 1920 x 1080 beside a plain loop queueing the
//   same overlay quads, on one core; the unit and structure portraits per picture (needs an X server)
BKN_BENCH(hud)

// match records: the replay text written and read beside plain string streams, the summary beside
//   nlohmann-json, and a save's catch-up beside its bare ticks, on one core
BKN_BENCH(records)

// the world's upkeep and labels: the grass mask beside a plain copy-and-clear loop, the town
//   tiles' unchanged frames, and the labels of 200 towns, on one core
BKN_BENCH(upkeep)

// audio: Audio::mix of 32 voices, the loop and the music beside a plain loop summing the same clips, and
//   Audio::preloadAll of the shipped data with the cache's bytes, on one core
BKN_BENCH(audio)

// multiplayer: two and then eight sessions on 127.0.0.1 play the test turn driver's scripted match at full
//   speed, a thread a machine: turn latency, wire bytes per turn and seat and poll time per message, beside a
//   bare UDP ping-pong of the same lines
BKN_BENCH(net)
