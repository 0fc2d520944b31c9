// health_system.h: health taken (or given) by the ground, death at 0 and the respawn after a short delay.
#pragma once

class World;

// For every entity with a HealthComponent: while alive, its GroundContactComponent's damage a second, scaled by dt,
// comes off its health (a negative damage heals, up to the maximum); at 0 it dies: deaths counts up, its body
// stops, and it waits respawnDelay seconds. Then it is moved to the start spawn of the map it died in (the map
// entity whose bounds hold its feet), or to respawnPoint, with full health. Run after MovementSystem and before the
// physics step, so the body stays still while it waits.
void HealthSystem(World& world, float dt);
