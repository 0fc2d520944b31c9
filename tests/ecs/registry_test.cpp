// registry_test.cpp: entity handles and versions, component storage, views and their iteration rules.
#include "ecs/registry.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

// The non-zero member defaults let a test tell value-initialisation apart from zeroed memory.
struct Health
{
    int points = 100;
    std::string owner = "nobody";
};

// Plain has no member initialisers, so only value-initialisation guarantees zeros in a fresh
// Plain.
struct Plain
{
    int a;
    float b;
};

struct Tag
{
    int id;
};

// View order follows pool layout, not creation order, so results are sorted before being compared
// with lists built in creation order. The vector is taken by value and sorted as a copy.
std::vector<ecs::Entity> Sorted(std::vector<ecs::Entity> entities)
{
    std::sort(entities.begin(), entities.end());
    return entities;
}

// A distinct string per entity; built by appending (GCC 12 misreads "literal" + std::string as overlapping).
std::string OwnerName(int i)
{
    std::string name = "e";
    name += std::to_string(i);
    return name;
}
} // namespace

TEST(RegistryHandles, DestroyedHandleStaysInvalidAfterItsIndexIsReused)
{
    ecs::Registry registry;
    const ecs::Entity first = registry.create();
    registry.destroy(first);
    EXPECT_FALSE(registry.valid(first));

    // The index comes back from the free list, but the handle differs from first. That means a
    // handle carries more than its index, and the old one stays invalid.
    const ecs::Entity reused = registry.create();
    EXPECT_EQ(ecs::ToIndex(reused), ecs::ToIndex(first));
    EXPECT_NE(reused, first);
    EXPECT_TRUE(registry.valid(reused));
    EXPECT_FALSE(registry.valid(first));
    EXPECT_FALSE(registry.valid(ecs::null));
    // The destroyed handle no longer counts; only the recycled entity is alive.
    EXPECT_EQ(registry.alive(), 1u);
}

TEST(RegistryHandles, StaleHandleNeitherSeesNorTouchesTheNewOwnersComponents)
{
    ecs::Registry registry;
    const ecs::Entity stale = registry.create();
    registry.emplace<Tag>(stale, Tag{1});
    registry.destroy(stale);
    const ecs::Entity owner = registry.create();
    registry.emplace<Tag>(owner, Tag{2});

    EXPECT_EQ(registry.try_get<Tag>(stale), nullptr);
    EXPECT_FALSE(registry.all_of<Tag>(stale));
    EXPECT_FALSE(registry.any_of<Tag>(stale));
    // A stale handle's remove and destroy must be no-ops. The checks below confirm that the new
    // owner of the same index keeps its Tag with id 2.
    registry.remove<Tag>(stale);
    registry.destroy(stale);

    EXPECT_TRUE(registry.valid(owner));
    ASSERT_NE(registry.try_get<Tag>(owner), nullptr);
    EXPECT_EQ(registry.get<Tag>(owner).id, 2);
}

TEST(RegistryHandles, RecyclingOneIndexNeverYieldsTheNullHandle)
{
    ecs::Registry registry;
    // One index is destroyed and recreated 10,000 times. However often the handle changes, it must
    // never equal ecs::null or lose its component lookup.
    for (int round = 0; round < 10'000; ++round)
    {
        const ecs::Entity entity = registry.create();
        ASSERT_NE(entity, ecs::null) << "round " << round;
        ASSERT_TRUE(registry.valid(entity)) << "round " << round;
        ASSERT_EQ(ecs::ToIndex(entity), 0u);
        registry.emplace<Tag>(entity, Tag{round});
        const Tag* tag = registry.try_get<Tag>(entity);
        ASSERT_NE(tag, nullptr) << "round " << round;
        ASSERT_EQ(tag->id, round);
        registry.destroy(entity);
    }
    EXPECT_EQ(registry.alive(), 0u);
}

TEST(RegistryHandles, RunningOutOfIndicesThrowsInsteadOfWrapping)
{
    ecs::Registry registry;
    std::size_t created = 0;
    try
    {
        // The loop ends only through the exception.
        for (;;)
        {
            registry.create();
            ++created;
        }
    }
    catch (const std::length_error& error)
    {
        EXPECT_STREQ(error.what(), "Too many entities");
    }
    // Exactly kIndexMask creations succeed before std::length_error with the message "Too many
    // entities".
    EXPECT_EQ(created, ecs::kIndexMask);
    // The failed create adds no live entity.
    EXPECT_EQ(registry.alive(), created);
}

TEST(RegistryHandles, CapacityLimitsLiveEntitiesAndRoomCountsFreedOnes)
{
    // room() is the capacity minus the live entities: 3, then 0 after three creates, then 1 after
    // a destroy.
    ecs::Registry registry(3);
    EXPECT_EQ(registry.capacity(), 3u);
    EXPECT_EQ(registry.room(), 3u);
    const ecs::Entity first = registry.create();
    registry.create();
    registry.create();
    EXPECT_EQ(registry.room(), 0u);
    EXPECT_THROW(registry.create(), std::length_error);

    registry.destroy(first);
    EXPECT_EQ(registry.room(), 1u);
    EXPECT_TRUE(registry.valid(registry.create())); // the freed index is reused within the capacity
    EXPECT_THROW(registry.create(), std::length_error);
    EXPECT_EQ(registry.alive(), 3u);

    // A capacity of 2^40 is reduced to kMaxCapacity, the most that handles can address.
    EXPECT_EQ(ecs::Registry(std::size_t{1} << 40).capacity(), ecs::Registry::kMaxCapacity); // no more than handles hold
}

TEST(RegistryComponents, EmplaceWithoutArgumentsValueInitialises)
{
    ecs::Registry registry;
    // Leave non-zero bytes in the slot the next Plain will reuse.
    const ecs::Entity dirty = registry.create();
    // Plain{7, 3.5f} is added and then removed, so its slot held non-zero bytes before the next
    // Plain goes into it.
    registry.emplace<Plain>(dirty, Plain{7, 3.5f});
    registry.remove<Plain>(dirty);

    const ecs::Entity entity = registry.create();
    // Emplacing with no arguments must give a == 0 and b == 0.0f even in the reused slot. This
    // shows that emplace value-initialises rather than leaving old bytes.
    const Plain& plain = registry.emplace<Plain>(entity);
    EXPECT_EQ(plain.a, 0);
    EXPECT_EQ(plain.b, 0.0f);
    // Health keeps its member defaults, 100 and "nobody".
    const Health& health = registry.emplace<Health>(entity);
    EXPECT_EQ(health.points, 100);
    EXPECT_EQ(health.owner, "nobody");
}

TEST(RegistryComponents, RemoveKeepsEveryOtherEntitysValues)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < 6; ++i)
    {
        entities.push_back(registry.create());
        registry.emplace<Tag>(entities.back(), Tag{i});
        registry.emplace<Health>(entities.back(), Health{i * 10, OwnerName(i)});
    }
    // Removing both types from entity 1 and Tag from entity 4 reorders the packed arrays. Entities
    // 1 and 4 must stay valid, and entity 4 keeps Health.
    registry.remove<Tag, Health>(entities[1]);
    registry.remove<Tag>(entities[4]);
    registry.remove<Tag>(entities[4]); // already gone: ignored

    EXPECT_FALSE((registry.any_of<Tag, Health>(entities[1])));
    EXPECT_TRUE(registry.valid(entities[1]));
    EXPECT_FALSE(registry.all_of<Tag>(entities[4]));
    EXPECT_TRUE(registry.all_of<Health>(entities[4]));
    // The untouched entities must still find their own values after the other entities' entries
    // were moved.
    for (const int i : {0, 2, 3, 5})
    {
        EXPECT_EQ(registry.get<Tag>(entities[i]).id, i) << i;
        EXPECT_EQ(registry.get<Health>(entities[i]).owner, OwnerName(i)) << i;
    }
}

// try_get against a plain model through adds, swap-and-pop removals, destroyed and recycled indices and a clear.
TEST(RegistryComponents, TryGetFollowsEveryAddAndRemove)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> entities;
    // tagged is the plain model the registry is checked against. Each change to the registry is
    // mirrored here.
    std::vector<int> tagged(300, -1); // the Tag id each entity holds, -1 for none
    for (int i = 0; i < 300; ++i) entities.push_back(registry.create());
    const auto expectModel = [&](const char* step) {
        for (std::size_t i = 0; i < entities.size(); ++i)
        {
            const Tag* tag = registry.try_get<Tag>(entities[i]);
            ASSERT_EQ(tag != nullptr, tagged[i] >= 0) << step << ", entity " << i;
            if (tag != nullptr)
            {
                EXPECT_EQ(tag->id, tagged[i]) << step << ", entity " << i;
            }
        }
    };
    // Ids 0, 3, 6, and so on. The assignment inside the braces records the model and builds the
    // Tag at the same time.
    for (int i = 0; i < 300; i += 3) registry.emplace<Tag>(entities[i], Tag{tagged[i] = i});
    expectModel("every third added");
    // Multiples of 9 are a subset of the tagged multiples of 3, so each removal hits a present
    // Tag.
    for (int i = 0; i < 300; i += 9)
    {
        registry.remove<Tag>(entities[i]);
        tagged[i] = -1;
    }
    expectModel("every ninth removed");
    // Index 3 is tagged but not a multiple of 9, so destroying it must drop a live Tag.
    registry.destroy(entities[3]);
    tagged[3] = -1;
    const ecs::Entity stale = entities[3];
    entities[3] = registry.create(); // the same index again, without a Tag
    EXPECT_EQ(registry.try_get<Tag>(stale), nullptr);
    expectModel("index recycled");
    // Tagging the recycled index must not make the old handle see the new Tag.
    registry.emplace<Tag>(entities[3], Tag{tagged[3] = 1000});
    EXPECT_EQ(registry.try_get<Tag>(stale), nullptr);
    expectModel("recycled index tagged");
    // After clear, no handle, old or recycled, finds a Tag.
    registry.clear();
    for (const ecs::Entity entity : entities) EXPECT_EQ(registry.try_get<Tag>(entity), nullptr);
}

// Lookups in index ranges that no entity of a pool has used read a page of "absent" shared by every pool of every
// registry: writing a component must give its pool a page of its own and leave the shared one untouched.
TEST(RegistryComponents, ComponentsOnFarApartIndicesStayInTheirOwnPool)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> entities;
    while (entities.size() < ecs::Registry::kMaxCapacity) entities.push_back(registry.create());
    const std::size_t first = 0;
    const std::size_t middle = entities.size() / 2;
    const std::size_t last = entities.size() - 1; // the highest index a handle can hold
    registry.emplace<Tag>(entities[first], Tag{1});
    registry.emplace<Tag>(entities[last], Tag{2});
    // Tag is written at both ends of the index range and Plain only in the middle. Each pool
    // therefore has large unused stretches, which must keep reading as absent.
    registry.emplace<Plain>(entities[middle], Plain{3, 0.0f});

    // A second registry writes Plain at index 0, where the first registry's Tag also lives. Its
    // Tag lookup must still be null, and its Plain value must not leak into the first registry.
    ecs::Registry other;
    const ecs::Entity otherFirst = other.create();
    other.emplace<Plain>(otherFirst, Plain{4, 0.0f});
    // middle + 1 and last - 1 sit next to written entries but hold nothing, so they must read as
    // absent.
    for (const std::size_t i : {first, middle, last, middle + 1, last - 1})
    {
        const Tag* tag = registry.try_get<Tag>(entities[i]);
        const Plain* plain = registry.try_get<Plain>(entities[i]);
        EXPECT_EQ(tag ? tag->id : 0, i == first ? 1 : i == last ? 2 : 0) << "index " << i;
        EXPECT_EQ(plain ? plain->a : 0, i == middle ? 3 : 0) << "index " << i;
    }
    EXPECT_EQ(other.try_get<Tag>(otherFirst), nullptr);
    EXPECT_EQ(other.get<Plain>(otherFirst).a, 4);

    registry.remove<Tag>(entities[last]);
    EXPECT_EQ(registry.try_get<Tag>(entities[last]), nullptr);
    // Removing the Tag at the highest index leaves the one at index 0 intact.
    EXPECT_EQ(registry.get<Tag>(entities[first]).id, 1);
}

TEST(RegistryComponents, AllOfAndAnyOfCombineTypes)
{
    ecs::Registry registry;
    const ecs::Entity entity = registry.create();
    registry.emplace<Tag>(entity, Tag{1});
    EXPECT_TRUE(registry.all_of<Tag>(entity));
    // The const-qualified type finds the same pool as Tag.
    EXPECT_TRUE(registry.all_of<const Tag>(entity));
    EXPECT_FALSE((registry.all_of<Tag, Health>(entity)));
    EXPECT_TRUE((registry.any_of<Health, Tag>(entity)));
    // Asking about types that no entity ever had returns false; the lookup needs no existing pool.
    EXPECT_FALSE((registry.any_of<Health, Plain>(entity))); // pools that were never made
    EXPECT_EQ(registry.try_get<Health>(entity), nullptr);
}

TEST(RegistryComponents, ConstRegistryReadsComponents)
{
    ecs::Registry registry;
    const ecs::Entity entity = registry.create();
    registry.emplace<Tag>(entity, Tag{5});
    const ecs::Registry& readOnly = registry;
    EXPECT_EQ(readOnly.get<Tag>(entity).id, 5);
    ASSERT_NE(readOnly.try_get<Tag>(entity), nullptr);
    EXPECT_EQ(readOnly.try_get<Health>(entity), nullptr);
    // Through a const registry, get yields a const reference, so a read-only registry cannot be
    // used to change a component.
    static_assert(std::is_same_v<decltype(readOnly.get<Tag>(entity)), const Tag&>);
}

TEST(RegistryComponents, AddingComponentsMovesNone)
{
    ecs::Registry registry;
    const ecs::Entity first = registry.create();
    // The address of the first Health is kept across 10,000 later emplacements.
    const Health* address = &registry.emplace<Health>(first, Health{1, "first"});
    for (int i = 0; i < 10'000; ++i) registry.emplace<Health>(registry.create());
    // The pointer is still the component's address, so references taken earlier survive pool
    // growth.
    EXPECT_EQ(&registry.get<Health>(first), address);
    EXPECT_EQ(address->owner, "first");
}

TEST(RegistryComponents, ClearInvalidatesEveryHandleAndDropsComponents)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < 4; ++i)
    {
        entities.push_back(registry.create());
        registry.emplace<Tag>(entities.back(), Tag{i});
    }
    // Destroying one entity before clear checks that clear also handles an index already on the
    // free list.
    registry.destroy(entities[2]);
    registry.clear();

    EXPECT_EQ(registry.alive(), 0u);
    for (const ecs::Entity entity : entities) EXPECT_FALSE(registry.valid(entity));
    const ecs::Entity fresh = registry.create();
    EXPECT_FALSE(registry.all_of<Tag>(fresh));
    // No fresh entity inherits an old component, and the Tag pool is empty.
    EXPECT_TRUE(registry.view<Tag>().entities().empty());
    EXPECT_EQ(registry.alive(), 1u);
}

TEST(RegistryView, VisitsExactlyTheEntitiesHavingEveryType)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> both;
    for (int i = 0; i < 20; ++i)
    {
        const ecs::Entity entity = registry.create();
        if (i % 2 == 0) registry.emplace<Tag>(entity, Tag{i});
        if (i % 3 == 0) registry.emplace<Health>(entity);
        // Entities with i divisible by 6 (0, 6, 12 and 18) have both types; only these four should
        // be visited.
        if (i % 6 == 0) both.push_back(entity);
    }
    auto view = registry.view<Tag, const Health>();
    EXPECT_EQ(Sorted(view.entities()), both);
    int visits = 0;
    view.each([&](ecs::Entity entity, Tag& tag, const Health&) {
        EXPECT_EQ(tag.id % 6, 0);
        EXPECT_TRUE(view.contains(entity));
        // view.get returns the same object that each passed in, not a copy.
        EXPECT_EQ(&view.get<Tag>(entity), &tag);
        ++visits;
    });
    EXPECT_EQ(visits, static_cast<int>(both.size()));
    // A new entity without components is outside the view.
    EXPECT_FALSE(view.contains(registry.create()));
}

TEST(RegistryView, WalksTheSmallestPoolFromTheBack)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < 8; ++i)
    {
        entities.push_back(registry.create());
        registry.emplace<Tag>(entities.back(), Tag{i});
    }
    // Health is the smaller pool; its packed order (5 then 2) differs from Tag's, so the visit order shows which
    // pool the view walked, whichever type is named first.
    registry.emplace<Health>(entities[5]);
    registry.emplace<Health>(entities[2]);
    const std::vector<ecs::Entity> healthBackToFront{entities[2], entities[5]};
    // Walking Health from the back of its packed order [5, 2] gives 2 then 5. The result is the
    // same whichever type is named first.
    EXPECT_EQ((registry.view<Tag, Health>().entities()), healthBackToFront);
    EXPECT_EQ((registry.view<Health, const Tag>().entities()), healthBackToFront);
}

TEST(RegistryView, ConstTypesArriveReadOnly)
{
    ecs::Registry registry;
    const ecs::Entity entity = registry.create();
    registry.emplace<Tag>(entity, Tag{3});
    registry.emplace<Health>(entity);
    int visits = 0;
    registry.view<const Tag, Health>().each([&](auto& tag, auto& health) {
        static_assert(std::is_const_v<std::remove_reference_t<decltype(tag)>>);
        // The const in the view's type list decides the constness of each argument.
        static_assert(!std::is_const_v<std::remove_reference_t<decltype(health)>>);
        health.points = tag.id;
        ++visits;
    });
    EXPECT_EQ(visits, 1);
    // The write through the mutable Health is visible after the walk.
    EXPECT_EQ(registry.get<Health>(entity).points, 3);
}

TEST(RegistryView, RemovingDuringIterationVisitsEveryMatchOnce)
{
    struct Case
    {
        const char* name;
        void (*change)(ecs::Registry&, ecs::Entity);
    };
    // Each change takes the current entity out of the view: by removing either component or by
    // destroying the entity.
    const Case cases[] = {
        {"remove the walked component", [](ecs::Registry& r, ecs::Entity e) { r.remove<Tag>(e); }},
        {"remove the other component", [](ecs::Registry& r, ecs::Entity e) { r.remove<Health>(e); }},
        {"destroy the entity", [](ecs::Registry& r, ecs::Entity e) { r.destroy(e); }},
    };
    for (const auto& [name, change] : cases)
    {
        ecs::Registry registry;
        std::vector<ecs::Entity> matching;
        for (int i = 0; i < 50; ++i)
        {
            const ecs::Entity entity = registry.create();
            registry.emplace<Health>(entity);
            // One entity in five gets no Tag. That makes Tag's pool (40 entities) smaller than
            // Health's (50), so the view walks Tag.
            if (i % 5 == 0) continue;
            registry.emplace<Tag>(entity, Tag{i}); // Tag is the smaller pool, so the view walks it
            matching.push_back(entity);
        }
        std::vector<ecs::Entity> visited;
        // With swap-and-pop removal and a walk from the back, removing the current entity moves
        // only the packed array's last element into its slot. That element was already visited, so
        // nothing is skipped or repeated.
        registry.view<Tag, Health>().each([&](ecs::Entity entity, Tag&, Health&) {
            visited.push_back(entity);
            change(registry, entity);
        });
        EXPECT_EQ(Sorted(visited), matching) << name;
        // After the walk, no entity holds both types.
        EXPECT_TRUE((registry.view<Tag, Health>().entities().empty())) << name;
    }
}

TEST(RegistryView, RemovingFromAnotherPoolDuringIterationHidesThoseEntities)
{
    ecs::Registry registry;
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < 10; ++i)
    {
        entities.push_back(registry.create());
        registry.emplace<Tag>(entities.back(), Tag{i});
        registry.emplace<Health>(entities.back());
    }
    // Walking Tag from the back, the first visit strips Health from the five oldest entities.
    std::vector<int> visited;
    registry.view<Tag, const Health>().each([&](Tag& tag, const Health&) {
        visited.push_back(tag.id);
        // Only the first visit, to id 9, removes anything.
        if (tag.id != 9) return;
        for (int i = 0; i < 5; ++i) registry.remove<Health>(entities[i]);
    });
    // The view checks the other pool at each visit. Entities 0 to 4 lost Health before the walk
    // reached them, so they are skipped rather than visited with a removed component.
    EXPECT_EQ(visited, (std::vector<int>{9, 8, 7, 6, 5}));
}

TEST(RegistryView, AddingDuringIterationIsSafeAndNotVisited)
{
    ecs::Registry registry;
    for (int i = 0; i < 3; ++i) registry.emplace<Tag>(registry.create(), Tag{i});
    int visits = 0;
    registry.view<Tag>().each([&](Tag& tag) {
        // Each visit adds 2000 entities, but the walk covers only the three present when it began.
        ++visits;
        // Enough new components to grow the packed arrays several times over while the walk goes on.
        for (int i = 0; i < 2000; ++i) registry.emplace<Tag>(registry.create(), Tag{-1});
        // The tag reference is read after the pool has grown, so it must still point at the
        // visited component with its original id.
        EXPECT_GE(tag.id, 0);
    });
    EXPECT_EQ(visits, 3);
    // 3 original entities plus 3 visits times 2000 new ones gives 6003 entities.
    EXPECT_EQ(registry.view<Tag>().entities().size(), 3u + 3u * 2000u);
}
