// ecs_bench.cpp: the registry workload W1 to W7 (create, two- and three-component views, random get and try_get,
// component churn, destroy, a game-shaped frame), timed as one warm-up plus seven runs each, median reported.
// Prints one key=value line per workload; the checksums show that the same work was done.
#include "ecs/registry.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Position and Velocity are the only components on every entity of the base state; IterateTwo's
// view moves each Position by its Velocity.
struct Position
{
    float x, y;
};
struct Velocity
{
    float x, y;
};
struct Sprite
{
    std::int32_t layer;
    float w, h;
    bool visible;
};

struct Transform
{
    float x, y, rot, sx, sy;
};
struct Bounds
{
    float min_x, min_y, max_x, max_y;
};
struct RigidBody
{
    float vx, vy, ax, ay, inv_mass, damping;
};
struct BoxCollider
{
    float off_x, off_y, half_w, half_h;
    std::uint32_t layer, mask;
};
struct PlayerInput
{
    float move_x, move_y;
    std::uint32_t buttons;
};
struct Facing
{
    std::int32_t dir;
};
// The frame workload gives Animation only to the player entity; frame_time is in seconds and
// frame_count must be nonzero because RunFrame takes the frame modulo it.
struct Animation
{
    std::uint32_t clip, frame, frame_count;
    float timer, frame_time;
};
struct CameraTarget
{
    float lead_x, lead_y, lerp;
};
struct Health
{
    std::int32_t hp, max_hp;
    float regen;
};
struct Stamina
{
    float value, max, regen;
};
struct Inventory
{
    std::int32_t slots[8];
};
struct PlayerTag
{
    std::uint32_t id;
};

// N is the entity count of every base state and M the number of random lookups or toggles in W4,
// W4b and W5; with both at one million, RandomLookups draws as many handles as there are entities.
constexpr std::size_t N = 1'000'000;
constexpr std::size_t M = 1'000'000;
constexpr int kPasses = 10;
constexpr float dt = 1.0f / 60.0f;
constexpr int kTimedRuns = 7;

using Clock = std::chrono::steady_clock;
using Entities = std::vector<ecs::Entity>;

// One row of output: units divides the median into unit_ns, runs holds the seven timed durations
// in ns and checksum is filled by the workload after (or during the last of) its runs.
struct Result
{
    const char* key;
    const char* name;
    double units;
    std::array<double, kTimedRuns> runs{};
    std::string checksum{};
};

// One warm-up run, then the timed ones. `run(index)` returns its own duration in ns, so setup stays untimed.
template <typename Run> void Measure(Result& result, Run&& run)
{
    // The warm-up gets index -1 so workloads that compute a checksum on index kTimedRuns - 1 never
    // do it during warm-up.
    run(-1);
    for (int i = 0; i < kTimedRuns; ++i) result.runs[i] = run(i);
}

// Wall-clock time as the workload defines it, or, with --cpu-time, this thread's CPU time: on a shared machine
// the latter leaves out the time the scheduler gave to other processes, so A/B comparisons stay readable.
bool useThreadCpuTime = false;

double NowNs()
{
    // Steady-clock time since its epoch, as a double of nanoseconds; only differences of two calls
    // are used, so the epoch itself does not matter.
    if (!useThreadCpuTime) return std::chrono::duration<double, std::nano>(Clock::now().time_since_epoch()).count();
    timespec now{};
    // POSIX per-thread CPU clock; seconds and nanoseconds are joined into one nanosecond count.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

template <typename Body> double Timed(Body&& body)
{
    const double start = NowNs();
    body();
    return NowNs() - start;
}

// Writes into a 64-byte buffer, which snprintf truncates rather than overruns; the result is
// copied into the returned string.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Double(double value)
{
    // %.17g prints enough digits to tell any two doubles apart, so equal checksums mean bit-equal
    // sums.
    return Format("%.17g", value);
}

void CreatePositionsAndVelocities(ecs::Registry& r, Entities& ents)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const ecs::Entity e = r.create();
        // Positions lie on a 1000-wide grid: entity 2345 sits at (345, 2); velocities cycle
        // through -3..3 and -2..2.
        r.emplace<Position>(e, Position{float(i % 1000), float(i / 1000)});
        r.emplace<Velocity>(e, Velocity{float(i % 7) - 3.0f, float(i % 5) - 2.0f});
        ents.push_back(e);
    }
}

void MakeBaseState(ecs::Registry& r, Entities& ents)
{
    ents.reserve(N);
    CreatePositionsAndVelocities(r, ents);
    // Every tenth entity also gets a Sprite, so the base state holds 100,000 sprites; that is why
    // W3 counts N / 10 units.
    for (std::size_t i = 0; i < N; i += 10) r.emplace<Sprite>(ents[i], Sprite{std::int32_t(i % 4), 16.0f, 16.0f, true});
}

double PositionSum(ecs::Registry& r, const Entities& ents)
{
    double s = 0;
    for (const ecs::Entity e : ents)
    {
        const Position& p = r.get<Position>(e);
        s += p.x;
        s += p.y;
    }
    return s;
}

Result Create()
{
    Result result{"W1", "create", double(N)};
    Measure(result, [&](int index) {
        // A fresh registry per run, so every run times creation from empty rather than on top of
        // the previous run's entities.
        auto r = std::make_unique<ecs::Registry>();
        Entities ents;
        ents.reserve(N);
        const double ns = Timed([&] { CreatePositionsAndVelocities(*r, ents); });
        // The checksum is read only after the last timed run and outside the timed body, so
        // reading components back never counts as creation time.
        if (index != kTimedRuns - 1) return ns;
        double s = 0;
        for (const ecs::Entity e : ents)
        {
            const Position& p = r->get<Position>(e);
            const Velocity& v = r->get<Velocity>(e);
            s += p.x;
            s += p.y;
            s += v.x;
            s += v.y;
        }
        result.checksum = Double(s);
        return ns;
    });
    return result;
}

Result IterateTwo()
{
    // units is passes times entities, so unit_ns is the cost of one entity in one pass.
    Result result{"W2", "iter2", double(kPasses) * N};
    auto r = std::make_unique<ecs::Registry>();
    Entities ents;
    MakeBaseState(*r, ents);
    // The registry is built once and kept across runs, so positions keep moving through all eight
    // runs (80 passes in total) before PositionSum reads them.
    Measure(result, [&](int) {
        return Timed([&] {
            for (int pass = 0; pass < kPasses; ++pass)
            {
                r->view<Position, const Velocity>().each([](Position& p, const Velocity& v) {
                    p.x += v.x * dt;
                    p.y += v.y * dt;
                });
            }
        });
    });
    result.checksum = Double(PositionSum(*r, ents));
    return result;
}

Result IterateThree()
{
    Result result{"W3", "iter3", double(kPasses) * (N / 10)};
    auto r = std::make_unique<ecs::Registry>();
    Entities ents;
    MakeBaseState(*r, ents);
    Measure(result, [&](int) {
        return Timed([&] {
            for (int pass = 0; pass < kPasses; ++pass)
            {
                r->view<Position, const Velocity, const Sprite>().each(
                    [](Position& p, const Velocity& v, const Sprite& s) {
                        // Every base-state Sprite is visible, so this branch never skips; the
                        // three-component view still has to match Position, Velocity and Sprite
                        // together.
                        if (!s.visible) return;
                        p.x += v.x * dt;
                        p.y += v.y * dt;
                    });
            }
        });
    });
    result.checksum = Double(PositionSum(*r, ents));
    return result;
}

Entities RandomLookups(const Entities& ents, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    Entities look(M);
    // Draws M handles with replacement from ents; the modulo maps each 64-bit draw to an entity
    // index, and a fixed seed gives the same list on every run.
    for (std::size_t k = 0; k < M; ++k) look[k] = ents[rng() % N];
    return look;
}

// The timed loops of W4 and W4b keep their sums in locals, as the workload writes them.
double SumPositions(ecs::Registry& r, const Entities& look)
{
    double sum = 0;
    for (const ecs::Entity e : look)
    {
        const Position& p = r.get<Position>(e);
        sum += p.x;
        sum += p.y;
    }
    return sum;
}

// Returns how many looked-up handles have a Sprite and the sum of those sprites' layers; with one
// entity in ten holding a Sprite, about a tenth of the lookups hit.
std::pair<std::uint64_t, std::uint64_t> CountSprites(ecs::Registry& r, const Entities& look)
{
    std::uint64_t hits = 0;
    std::uint64_t lay = 0;
    for (const ecs::Entity e : look)
    {
        if (const Sprite* s = r.try_get<Sprite>(e))
        {
            ++hits;
            lay += s->layer;
        }
    }
    return {hits, lay};
}

Result Get()
{
    Result result{"W4", "get", double(M)};
    auto r = std::make_unique<ecs::Registry>();
    Entities ents;
    MakeBaseState(*r, ents);
    // W4 and W4b both use seed 4, so they look up the very same handle sequence and differ only in
    // get versus try_get.
    const Entities look = RandomLookups(ents, 4);
    double sum = 0;
    Measure(result, [&](int) {
        return Timed([&] {
            sum = SumPositions(*r, look);
            // Keeps the compiler from discarding the sum, which is otherwise used only after the
            // timed runs.
            benchmark::DoNotOptimize(sum);
        });
    });
    result.checksum = Double(sum);
    return result;
}

Result TryGet()
{
    Result result{"W4b", "try_get", double(M)};
    auto r = std::make_unique<ecs::Registry>();
    Entities ents;
    MakeBaseState(*r, ents);
    const Entities look = RandomLookups(ents, 4);
    std::pair<std::uint64_t, std::uint64_t> counts;
    Measure(result, [&](int) {
        return Timed([&] {
            counts = CountSprites(*r, look);
            benchmark::DoNotOptimize(counts);
        });
    });
    result.checksum = std::to_string(counts.first) + "/" + std::to_string(counts.second);
    return result;
}

Result Churn()
{
    Result result{"W5", "churn", double(M)};
    auto r = std::make_unique<ecs::Registry>();
    Entities ents;
    MakeBaseState(*r, ents);
    // The generator is not reseeded between runs, so each of the eight runs toggles a different
    // set of entities and the final state depends on all of them.
    std::mt19937_64 rng(5);
    std::vector<std::size_t> idx(M);
    Entities hnd(M);
    Measure(result, [&](int) {
        // Drawing indices and copying handles happens before Timed, so the timed body covers only
        // the component checks, removals and additions.
        for (std::size_t k = 0; k < M; ++k)
        {
            idx[k] = rng() % N;
            hnd[k] = ents[idx[k]];
        }
        return Timed([&] {
            for (std::size_t k = 0; k < M; ++k)
            {
                const std::size_t i = idx[k];
                const ecs::Entity e = hnd[k];
                // Each draw toggles the Sprite: present is removed, absent is added with layer i %
                // 4; an index drawn twice in one run toggles back.
                if (r->all_of<Sprite>(e))
                    r->remove<Sprite>(e);
                else
                    r->emplace<Sprite>(e, Sprite{std::int32_t(i % 4), 16.0f, 16.0f, true});
            }
        });
    });
    std::uint64_t count = 0;
    std::uint64_t sumIndex = 0;
    std::uint64_t sumLayer = 0;
    for (std::size_t i = 0; i < N; ++i)
    {
        const Sprite* s = r->try_get<Sprite>(ents[i]);
        if (!s) continue;
        ++count;
        sumIndex += i;
        sumLayer += s->layer;
    }
    // count/sumIndex/sumLayer pins down exactly which entities end with a Sprite and with what
    // layer, not just how many.
    result.checksum = std::to_string(count) + "/" + std::to_string(sumIndex) + "/" + std::to_string(sumLayer);
    return result;
}

Result Destroy()
{
    Result result{"W6", "destroy", double(N)};
    Measure(result, [&](int index) {
        auto r = std::make_unique<ecs::Registry>();
        Entities ents;
        // A fresh base state per run because destroying empties the registry; building it stays
        // outside the timed body.
        MakeBaseState(*r, ents);
        const double ns = Timed([&] {
            for (const ecs::Entity e : ents) r->destroy(e);
        });
        // Counts how many handles the registry still reports valid after every entity was
        // destroyed.
        if (index == kTimedRuns - 1)
            result.checksum =
                std::to_string(std::count_if(ents.begin(), ents.end(), [&](ecs::Entity e) { return r->valid(e); }));
        return ns;
    });
    return result;
}

struct DrawItem
{
    std::int32_t layer;
    float x, y;
};

void MakeFrameScene(ecs::Registry& r, Entities& ents)
{
    for (std::uint32_t i = 0; i < 10'000; ++i)
    {
        const ecs::Entity e = r.create();
        // Multipliers 37 and 91 modulo 4096 scatter the 10,000 entities over a 4096 by 4096 world.
        r.emplace<Transform>(e, Transform{float((i * 37) % 4096), float((i * 91) % 4096), 0.0f, 1.0f, 1.0f});
        r.emplace<Bounds>(e, Bounds{0, 0, 0, 0});
        // Entities with i % 8 == 7 are invisible, so 1,250 of the 10,000 sprites are skipped by
        // the culling step.
        r.emplace<Sprite>(e, Sprite{std::int32_t(i % 4), 16.0f, 16.0f, (i % 8) != 7});
        r.emplace<RigidBody>(e,
                             RigidBody{float(int(i % 7) - 3) * 10.0f, float(int(i % 5) - 2) * 10.0f, 0, 0, 1.0f, 1.0f});
        r.emplace<BoxCollider>(e, BoxCollider{0, 0, 8.0f, 8.0f, 1u, 0xFFFFFFFFu});
        ents.push_back(e);
        // Only the first entity continues past here and gets the player components, so views that
        // need PlayerInput, Animation or CameraTarget match just that one entity.
        if (i != 0) continue;
        r.emplace<PlayerInput>(e, PlayerInput{1.0f, 0.0f, 0u});
        r.emplace<Facing>(e, Facing{0});
        r.emplace<Animation>(e, Animation{0u, 0u, 8u, 0.0f, 0.1f});
        r.emplace<CameraTarget>(e, CameraTarget{32.0f, 0.0f, 0.1f});
        r.emplace<Health>(e, Health{100, 100, 0.5f});
        r.emplace<Stamina>(e, Stamina{100.0f, 100.0f, 1.0f});
        r.emplace<Inventory>(e, Inventory{});
        r.emplace<PlayerTag>(e, PlayerTag{1u});
    }
}

float Wrap(float value, float size)
{
    // A single add or subtract is enough only while one step moves less than a world width; here
    // the fastest entity, the player at 120 units/s, moves 2 units per frame.
    if (value < 0.0f) return value + size;
    if (value >= size) return value - size;
    return value;
}

struct FrameState
{
    float camX = 0.0f;
    float camY = 0.0f;
    std::vector<DrawItem> draw;
    std::uint64_t visibleTotal = 0;
};

void RunFrame(ecs::Registry& r, FrameState& state)
{
    constexpr float W = 4096.0f;
    // Input sets the player's velocity outright: move_x 1 gives vx 120; facing is 1 only when
    // moving left.
    r.view<const PlayerInput, RigidBody, Facing>().each([](const PlayerInput& in, RigidBody& rb, Facing& f) {
        rb.vx = in.move_x * 120.0f;
        rb.vy = in.move_y * 120.0f;
        f.dir = (in.move_x < 0.0f) ? 1 : 0;
    });
    r.view<Transform, RigidBody>().each([](Transform& t, RigidBody& rb) {
        rb.vx += rb.ax * dt;
        rb.vy += rb.ay * dt;
        // Damping of 1.0 in every scene entity keeps velocity unchanged; the multiply still runs
        // for each entity.
        rb.vx *= rb.damping;
        rb.vy *= rb.damping;
        t.x += rb.vx * dt;
        t.y += rb.vy * dt;
        t.x = Wrap(t.x, W);
        t.y = Wrap(t.y, W);
    });
    r.view<const Transform, const BoxCollider, Bounds>().each([](const Transform& t, const BoxCollider& c, Bounds& b) {
        const float cx = t.x + c.off_x;
        const float cy = t.y + c.off_y;
        const float hw = c.half_w * t.sx;
        const float hh = c.half_h * t.sy;
        // Bounds are the collider box around the transform, scaled by sx and sy: an entity at
        // (100, 50) with half sizes 8 gets (92, 42, 108, 58).
        b = {cx - hw, cy - hh, cx + hw, cy + hh};
    });
    r.view<Animation, const Sprite>().each([](Animation& a, const Sprite&) {
        a.timer += dt;
        // With frame_time 0.1 and dt 1/60 the frame advances about every sixth call; subtracting
        // instead of zeroing keeps the leftover time.
        if (a.timer < a.frame_time) return;
        a.timer -= a.frame_time;
        a.frame = (a.frame + 1) % a.frame_count;
    });
    r.view<const CameraTarget, const Transform>().each([&state](const CameraTarget& ct, const Transform& t) {
        // The camera closes 10% of the gap to the target each frame, the target being the player
        // 32 units ahead in x.
        state.camX += (t.x + ct.lead_x - state.camX) * ct.lerp;
        state.camY += (t.y + ct.lead_y - state.camY) * ct.lerp;
    });
    state.draw.clear();
    r.view<const Transform, const Sprite, const Bounds>().each(
        [&state](const Transform& t, const Sprite& s, const Bounds& b) {
            // Culls against a 1280 by 720 box centred on the camera; an item is kept if its bounds
            // overlap that box and its sprite is visible.
            if (s.visible && b.max_x >= state.camX - 640.0f && b.min_x <= state.camX + 640.0f &&
                b.max_y >= state.camY - 360.0f && b.min_y <= state.camY + 360.0f)
                state.draw.push_back({s.layer, t.x, t.y});
        });
    // Accumulates drawn counts over every frame of every run, warm-up included, and forms part of
    // the checksum.
    state.visibleTotal += state.draw.size();
}

Result Frame()
{
    // units is the 1000 frames of one run, so unit_ns is the cost of one frame.
    Result result{"W7", "frame", 1000.0};
    auto r = std::make_unique<ecs::Registry>();
    Entities ents;
    MakeFrameScene(*r, ents);
    FrameState state;
    state.draw.reserve(10'000);
    Measure(result, [&](int) {
        return Timed([&] {
            for (int frame = 0; frame < 1000; ++frame) RunFrame(*r, state);
        });
    });
    double s = 0;
    for (const ecs::Entity e : ents)
    {
        const Transform& t = r->get<Transform>(e);
        s += t.x;
        s += t.y;
    }
    result.checksum = std::to_string(state.visibleTotal) + "/" + Double(s) + "/" +
                      std::to_string(r->get<Animation>(ents[0]).frame) + "/" + Double(state.camX) + "/" +
                      Double(state.camY);
    return result;
}

void Print(Result result)
{
    std::array<double, kTimedRuns> sorted = result.runs;
    std::sort(sorted.begin(), sorted.end());
    // Median of seven sorted runs is index 3; e.g. a 5e6 ns median over 1e6 units gives unit_ns 5.
    const double median = sorted[kTimedRuns / 2];
    std::printf("%s name=%s median_ns=%.0f unit_ns=%.4g units=%.0f min_ns=%.0f max_ns=%.0f checksum=%s\n", result.key,
                result.name, median, median / result.units, result.units, sorted.front(), sorted.back(),
                result.checksum.c_str());
    // Flushing after each line lets results appear as each workload finishes, even when stdout
    // goes to a pipe.
    std::fflush(stdout);
}

} // namespace

// Runs every workload in the defined order, or only those named on the command line (for example "W2 W4b");
// --cpu-time switches the clock (see NowNs).
int main(int argc, char** argv)
{
    // All arguments are copied; --cpu-time is removed below so what remains is only the list of
    // workload keys.
    std::vector<std::string> chosen(argv + 1, argv + argc);
    const auto cpuFlag = std::find(chosen.begin(), chosen.end(), "--cpu-time");
    useThreadCpuTime = cpuFlag != chosen.end();
    if (useThreadCpuTime) chosen.erase(cpuFlag);

#ifdef NDEBUG
    // Labels whether assert checks were compiled in, since they change timings.
    const char* assertions = "-DNDEBUG";
#else
    const char* assertions = "assertions-on";
#endif
    std::printf("# registry=gloamreach-ecs version=registry.h compiler=g++-%s flags=-std=c++20 -O2 %s handle_bytes=%zu "
                "deletion=swap-and-pop clock=%s\n",
                __VERSION__, assertions, sizeof(ecs::Entity), useThreadCpuTime ? "thread-cpu" : "steady");
    const std::pair<const char*, Result (*)()> workloads[] = {{"W1", Create},  {"W2", IterateTwo}, {"W3", IterateThree},
                                                              {"W4", Get},     {"W4b", TryGet},    {"W5", Churn},
                                                              {"W6", Destroy}, {"W7", Frame}};
    for (const auto& [key, workload] : workloads)
    {
        // With no keys given every workload runs; keys that match no workload are ignored
        // silently.
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), key) == chosen.end()) continue;
        Print(workload());
    }
}
