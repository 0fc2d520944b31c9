#!/usr/bin/env python3
"""Writes the orientation test maps of this folder: one small map per orientation, stagger setting and render
order, tile objects, shape objects and infinite maps, all on grid_blocks.png (eight 40 x 24 tiles, each with a dark
corner mark, a light bottom bar and a grey notch on its right edge, so every flip and turn shows; made with
ImageMagick). Run here, then make the references as the README says."""
H_ = 0x80000000; V_ = 0x40000000; D_ = 0x20000000; R_ = 0x10000000
TILESETS = '''  <tileset firstgid="1" name="blocks" tilewidth="40" tileheight="24" tilecount="8" columns="4">
  <image source="grid_blocks.png" width="160" height="48"/>
  <tile id="7"><animation><frame tileid="2" duration="100"/><frame tileid="7" duration="100"/></animation></tile>
 </tileset>
 <tileset firstgid="9" name="shifted" tilewidth="40" tileheight="24" tilecount="8" columns="4">
  <tileoffset x="3" y="-2"/>
  <image source="grid_blocks.png" width="160" height="48"/>
 </tileset>
'''
def ground(w, h):
    cells = []
    for r in range(h):
        for c in range(w):
            g = 1 + (c * 3 + r * 5) % 7
            flip = [0, H_, V_, H_ | V_, D_, D_ | H_, D_ | V_, 0][(c + 2 * r) % 8]
            cells.append(g | flip)
    cells[w + 1] = 8  # animated: shows tile 2 at the clock's start
    cells[2 * w] = 10 # from the shifted tileset
    return cells
def csv(cells, w):
    rows = [",".join(str(x) for x in cells[i:i + w]) for i in range(0, len(cells), w)]
    return ",\n".join(rows)
def tmx(name, orientation, order, extra, w=5, h=4, tw=32, th=16, objects="", tiles=True):
    g = ground(w, h) if tiles else [0] * (w * h)
    top = [0] * (w * h)
    if tiles: top[1] = 3; top[w + 2] = 12 | H_; top[w * h - 1] = 5
    s = f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="{orientation}" renderorder="{order}" width="{w}" height="{h}" tilewidth="{tw}" tileheight="{th}" infinite="0"{extra}>
{TILESETS} <layer name="ground" width="{w}" height="{h}">
  <data encoding="csv">
{csv(g, w)}
</data>
 </layer>
 <layer name="over" width="{w}" height="{h}" opacity="0.5" offsetx="4" offsety="6">
  <data encoding="csv">
{csv(top, w)}
</data>
 </layer>
{objects}</map>
'''
    open(name + ".tmx", "w").write(s)
for order in ["right-down", "right-up", "left-down", "left-up"]:
    tmx("orthogonal_" + order, "orthogonal", order, "")
    tmx("isometric_" + order, "isometric", order, "")
for axis in "xy":
    for index in ["odd", "even"]:
        tmx(f"staggered_{axis}_{index}", "staggered", "right-down", f' staggeraxis="{axis}" staggerindex="{index}"')
        tmx(f"hexagonal_{axis}_{index}", "hexagonal", "right-down", f' hexsidelength="10" staggeraxis="{axis}" staggerindex="{index}"', tw=32, th=28)
tmx("staggered_left-up", "staggered", "left-up", ' staggeraxis="x" staggerindex="odd"')
tmx("hexagonal_right-up", "hexagonal", "right-up", ' hexsidelength="10" staggeraxis="y" staggerindex="odd"', tw=32, th=28)
TILE_OBJECTS = ''' <objectgroup name="tiles">
  <object id="1" gid="3" x="16" y="16" width="40" height="24"/>
  <object id="2" gid="2147483652" x="48" y="8" width="20" height="30"/>
  <object id="3" gid="6" x="40" y="56" width="40" height="24" rotation="30"/>
  <object id="4" gid="11" x="70" y="40" width="40" height="24" rotation="90"/>
 </objectgroup>
'''
SHAPES = ''' <objectgroup name="shapes" color="#ff0000">
  <object id="10" x="8" y="8" width="32" height="16"/>
  <object id="11" x="40" y="24" width="24" height="24"><ellipse/></object>
  <object id="12" x="8" y="40"><polygon points="0,0 24,0 12,16"/></object>
  <object id="13" x="60" y="4"><polyline points="0,0 10,20 20,0"/></object>
  <object id="14" x="20" y="60" width="30" height="10" rotation="45"/>
  <object id="15" x="70" y="60"><point/></object>
 </objectgroup>
'''
tmx("isometric_tile_objects", "isometric", "right-down", "", objects=TILE_OBJECTS)
tmx("hexagonal_tile_objects", "hexagonal", "right-down", ' hexsidelength="10" staggeraxis="x" staggerindex="odd"', tw=32, th=28, objects=TILE_OBJECTS)
# On hexagonal maps the diagonal flag turns a tile by 60 degrees and R_ by 120, about the picture's centre, after
# the mirrors and after the object's own rotation about its position.
TURNED_TILE_OBJECTS = ''' <objectgroup name="turned tiles">
  <object id="1" gid="{}" x="20" y="45" width="40" height="24"/>
  <object id="2" gid="{}" x="75" y="45" width="40" height="24"/>
  <object id="3" gid="{}" x="130" y="45" width="40" height="24"/>
  <object id="4" gid="{}" x="20" y="100" width="40" height="24"/>
  <object id="5" gid="{}" x="75" y="100" width="40" height="24"/>
  <object id="6" gid="{}" x="135" y="100" width="20" height="30"/>
  <object id="7" gid="{}" x="20" y="155" width="40" height="24" rotation="30"/>
  <object id="8" gid="{}" x="75" y="155" width="40" height="24"/>
  <object id="9" gid="{}" x="130" y="155"/>
 </objectgroup>
'''.format(2 | D_, 3 | R_, 4 | D_ | R_, 5 | H_ | D_, 6 | V_ | R_, 7 | D_, 3 | R_ | D_, 10 | D_, 8 | R_)
tmx("hexagonal_turned_tile_objects", "hexagonal", "right-down", ' hexsidelength="10" staggeraxis="x" staggerindex="odd"', w=8, h=6, tw=32, th=28, objects=TURNED_TILE_OBJECTS, tiles=False)
tmx("isometric_shapes", "isometric", "right-down", "", objects=SHAPES, tiles=False)
UNTURNED = "\n".join(l for l in SHAPES.split("\n") if "rotation" not in l)
tmx("hexagonal_shapes", "hexagonal", "right-down", ' hexsidelength="10" staggeraxis="x" staggerindex="odd"', tw=32, th=28, objects=UNTURNED, tiles=False)
def chunk(x, y, cells):
    data = [0] * 256
    for (c, r, g) in cells:
        data[r * 16 + c] = g
    return f'''   <chunk x="{x}" y="{y}" width="16" height="16">
{csv(data, 16)}
</chunk>
'''
def infinite(name, orientation, extra, tw, th):
    a = chunk(-16, 0, [(15, 0, 1), (14, 1, 2), (15, 1, 3 | H_), (0, 15, 4), (15, 15, 5)])
    b = chunk(0, -16, [(0, 15, 6), (1, 15, 8), (0, 14, 7), (15, 0, 2), (5, 5, 10)])
    s = f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="{orientation}" renderorder="right-down" width="10" height="10" tilewidth="{tw}" tileheight="{th}" infinite="1"{extra}>
{TILESETS} <layer name="ground" width="10" height="10">
  <data encoding="csv">
{a}{b}  </data>
 </layer>
</map>
'''
    open(name + ".tmx", "w").write(s)
infinite("isometric_infinite", "isometric", "", 32, 16)
infinite("hexagonal_infinite", "hexagonal", ' hexsidelength="10" staggeraxis="y" staggerindex="even"', 32, 28)
