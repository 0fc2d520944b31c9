// map_projection.h: where the cells and objects of a map of each orientation (orthogonal, isometric, staggered,
// hexagonal) lie on the map's picture, the outline of a cell, the order in which the editor draws the cells a view
// shows, and the picture's bounds. The renderer, the collision builder and --render-map all ask it, so they agree.
// Map pixels here are the picture's: an isometric map's column 0, row 0 has its top corner at x = 0, so the map
// reaches left of its origin; the editor's exported picture starts at MapPictureBounds.
#pragma once

#include "platform/types.h"
#include "tiled/map_runtime.h"

#include <cstdint>
#include <vector>

namespace tiled
{

// A map's grid with the editor's derived lengths. Staggered and hexagonal maps use even tile sides, as the editor
// does.
struct MapProjection
{
    Orientation orientation = Orientation::Orthogonal; // Orthogonal also for unknown orientations
    RenderOrder renderOrder = RenderOrder::RightDown;
    float tileWidth = 0.0f; // pixels
    float tileHeight = 0.0f;
    bool staggerX = false;    // staggered and hexagonal maps: columns shift down, else rows shift right
    bool staggerEven = false; // the even columns (rows) shift, else the odd ones
    float sideLengthX = 0.0f; // hexagonal maps: the flat side along x (staggerX) or y, pixels
    float sideLengthY = 0.0f;
    float sideOffsetX = 0.0f; // how far a shifted column (row) starts into its neighbour's box
    float sideOffsetY = 0.0f;
    float columnWidth = 0.0f; // distance between neighbouring columns (staggerX) along x
    float rowHeight = 0.0f;   // distance between neighbouring rows (not staggerX) along y
};

MapProjection MakeMapProjection(const MapRuntime::Metadata& meta);

// Whether cells lie on a plain grid of tileWidth x tileHeight boxes.
bool IsOrthogonal(const MapProjection& projection);

// The top-left corner of the box (tileWidth x tileHeight) the cell is drawn in, in map pixels.
Vector2 CellBoxCorner(const MapProjection& projection, std::int64_t column, std::int64_t row);

// Where a cell's tile stands: the bottom-left corner of its box. A tile's picture hangs up and right from there.
Vector2 CellTileAnchor(const MapProjection& projection, std::int64_t column, std::int64_t row);

// The cell's outline in map pixels, clockwise on screen from its top-left-most corner: a rectangle, a diamond or a
// hexagon. Returns the number of corners written (at most 6).
int CellOutline(const MapProjection& projection, std::int64_t column, std::int64_t row, Vector2 corners[6]);

// Object coordinates to map pixels. The editor stores an isometric map's objects along its tile axes, in pixels
// of tileHeight along each; every other orientation stores them as drawn.
Vector2 ObjectToMapPixels(const MapProjection& projection, Vector2 objectPixels);

// A block of cells, inclusive; first > last on an axis means empty.
struct CellBounds
{
    std::int64_t firstColumn = 0;
    std::int64_t firstRow = 0;
    std::int64_t lastColumn = -1;
    std::int64_t lastRow = -1;
};

// A straight run of cells: count cells from (column, row), each the last moved by (columnStep, rowStep).
struct CellLine
{
    std::int64_t column = 0;
    std::int64_t row = 0;
    std::int64_t count = 0;
    std::int64_t columnStep = 1;
    std::int64_t rowStep = 0;
};

// How far a tile's picture reaches from its cell's anchor (CellTileAnchor), in pixels; top and bottom measure down.
struct AnchorReach
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// The cells of `cells` whose tile, reaching `reach` from its anchor, can overlap `view` (layer pixels, strict
// edges; a few cells of slack), as lines in the order the editor draws them: later lines draw over earlier ones.
// Orthogonal maps follow their render order; the editor draws the other orientations top to bottom and left to
// right whatever their render order says. Lines are appended to `lines` after clearing it.
void CellLinesInView(const MapProjection& projection, const CellBounds& cells, Rectangle view, AnchorReach reach,
                     std::vector<CellLine>& lines);

// Where the editor's own pixel (0, 0) lies in map pixels: image layers and the parallax origin are given from there.
// An isometric map's column 0 sits half the map's height in cells (`mapHeight`) to the right of it; every other
// orientation starts there.
Vector2 EditorPixelOrigin(const MapProjection& projection, float mapHeight);

// The rectangle of map pixels the editor's exported picture shows for a map whose tile layers span `cells`
// (the map's size for a finite map, the union of its chunks for an infinite one); `mapHeight` is the map's height
// in cells as the file states it, which places an isometric map's picture.
Rectangle MapPictureBounds(const MapProjection& projection, const CellBounds& cells, float mapHeight, bool infinite);

} // namespace tiled
