// render_queue.h: one deferred draw with its sort keys, and the pass selector of the tile-map renderer.
// The queue is filled by the sprite and tile-map renderers and sorted and drawn by RendererSystem.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// One deferred draw. Items are moved into the queue and by the sort, never copied.
struct RenderQueueItem
{
    std::int32_t layer = 0;     // first sort key, ascending
    float sortY = 0.0f;         // second key: bottom edge in world pixels (0 for objects not drawn top-down)
    std::size_t sequence = 0;   // third key: queue size when the item was appended, unique within one flush
    std::function<void()> draw; // may be empty; an empty draw is skipped
    Rectangle area{0.0f, 0.0f, 0.0f, 0.0f}; // world pixels it draws in, for line of sight; empty = always drawn

    RenderQueueItem() = default;
    RenderQueueItem(std::int32_t layer, float sortY, std::size_t sequence, std::function<void()> draw,
                    Rectangle area = {0.0f, 0.0f, 0.0f, 0.0f})
        : layer(layer), sortY(sortY), sequence(sequence), draw(std::move(draw)), area(area)
    {
    }
    RenderQueueItem(const RenderQueueItem&) = delete;
    RenderQueueItem& operator=(const RenderQueueItem&) = delete;
    RenderQueueItem(RenderQueueItem&&) noexcept = default;
    RenderQueueItem& operator=(RenderQueueItem&&) noexcept = default;
    ~RenderQueueItem() = default;
};

// Producers append at the end and never reorder or remove; one RendererSystem call owns the queue.
using RenderQueue = std::vector<RenderQueueItem>;

// Which leaf layers of a map one TilemapRenderSystem call handles.
enum class TilemapRenderPass : int
{
    Background = 0, // layers whose inherited foreground flag is false
    Foreground = 1, // layers whose inherited foreground flag is true
};
