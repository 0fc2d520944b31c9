// TriggerSystem: a body walked into, through and out of sensors, teleported into one, and a sensor destroyed under
// it; events come once per change, in order, carrying what the sensor names.
#include "ecs/components.h"
#include "ecs/world.h"
#include "systems/trigger_system.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

class TriggerSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.Init({0.0f, 0.0f});
        walker = world.CreateEntity();
        auto& registry = world.Registry();
        registry.emplace<Rigidbody2DComponent>(walker).gravityScale = 0.0f;
        registry.emplace<BoxColliderComponent>(walker);
        registry.emplace<SensorContactsComponent>(walker);
        world.CreatePhysicsBody(walker);
    }

    // A 1 x 1 sensor centred at `centre`, on a shared static body as map colliders are.
    ecs::Entity AddSensor(Vector2 centre, const std::string& name, bool door = false)
    {
        auto& registry = world.Registry();
        const ecs::Entity sensor = registry.create();
        registry.emplace<TransformComponent>(sensor).position = centre;
        registry.emplace<BoundsComponent>(sensor);
        auto& body = registry.emplace<Rigidbody2DComponent>(sensor);
        body.type = BodyType::Static;
        body.sharedBody = true;
        registry.emplace<BoxColliderComponent>(sensor).isSensor = true;
        registry.emplace<SensorComponent>(sensor) = {"map.tmx", name, 7, "Zone"};
        if (door) registry.emplace<DoorComponent>(sensor).targetSpawn = "gate";
        world.CreatePhysicsBody(sensor);
        return sensor;
    }

    // Moves the walker and runs the system for `frame`; the events it gave.
    std::vector<TriggerEvent> MoveTo(Vector2 position, int frame)
    {
        world.TeleportEntity(walker, position, 0.0f);
        ClearTriggerEvents(world.Registry());
        TriggerSystem(world.Registry(), frame);
        return world.Registry().get<SensorContactsComponent>(walker).events;
    }

    World world;
    ecs::Entity walker = ecs::null;
};

} // namespace

TEST_F(TriggerSystemTest, EnterAndExitComeOnceEachInTheOrderTheyHappen)
{
    const ecs::Entity west = AddSensor({0.0f, 0.0f}, "west");
    const ecs::Entity east = AddSensor({1.5f, 0.0f}, "east", true);

    auto events = MoveTo({-3.0f, 0.0f}, 0);
    EXPECT_TRUE(events.empty());

    events = MoveTo({0.0f, 0.0f}, 1); // a teleport counts at once, before any contact could be made
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, TriggerEventType::Enter);
    EXPECT_EQ(events[0].sensor, west);
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[0].source.objectName, "west");
    EXPECT_EQ(events[0].source.objectId, 7u);
    EXPECT_EQ(events[0].source.className, "Zone");
    EXPECT_FALSE(events[0].door);

    EXPECT_TRUE(MoveTo({0.1f, 0.0f}, 2).empty()); // still inside: nothing new

    events = MoveTo({0.75f, 0.0f}, 3); // touching both
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sensor, east);
    EXPECT_TRUE(events[0].door);

    events = MoveTo({2.0f, 0.0f}, 4);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, TriggerEventType::Exit);
    EXPECT_EQ(events[0].sensor, west);

    events = MoveTo({5.0f, 0.0f}, 5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, TriggerEventType::Exit);
    EXPECT_EQ(events[0].sensor, east);
    EXPECT_EQ(events[0].frame, 5);
}

TEST_F(TriggerSystemTest, ASensorDestroyedWhileTouchedReportsItsExitWithItsNames)
{
    const ecs::Entity zone = AddSensor({0.0f, 0.0f}, "zone");
    ASSERT_EQ(MoveTo({0.0f, 0.0f}, 0).size(), 1u);
    world.DestroyEntity(zone); // its map unloaded, say
    ClearTriggerEvents(world.Registry());
    TriggerSystem(world.Registry(), 1);
    const auto& events = world.Registry().get<SensorContactsComponent>(walker).events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, TriggerEventType::Exit);
    EXPECT_EQ(events[0].source.objectName, "zone");
    EXPECT_TRUE(world.Registry().get<SensorContactsComponent>(walker).touching.empty());
}

TEST_F(TriggerSystemTest, EventsOfSeveralStepsAddUpUntilCleared)
{
    AddSensor({0.0f, 0.0f}, "zone");
    world.TeleportEntity(walker, {0.0f, 0.0f}, 0.0f);
    TriggerSystem(world.Registry(), 4); // one step of a long frame: in
    world.TeleportEntity(walker, {5.0f, 0.0f}, 0.0f);
    TriggerSystem(world.Registry(), 4); // the next: out again
    const auto& events = world.Registry().get<SensorContactsComponent>(walker).events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, TriggerEventType::Enter);
    EXPECT_EQ(events[1].type, TriggerEventType::Exit);
    ClearTriggerEvents(world.Registry());
    EXPECT_TRUE(world.Registry().get<SensorContactsComponent>(walker).events.empty());
}

TEST_F(TriggerSystemTest, SolidCollidersAndFarSensorsReportNothing)
{
    auto& registry = world.Registry();
    const ecs::Entity wall = AddSensor({0.0f, 0.0f}, "wall");
    registry.remove<SensorComponent>(wall); // a collider that is not a sensor of the map's
    AddSensor({40.0f, 40.0f}, "far");
    EXPECT_TRUE(MoveTo({0.0f, 0.0f}, 0).empty());
}
