<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="props" tilewidth="32" tileheight="48" tilecount="2" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0" type="Hero">
  <image source="hero.png" width="16" height="24"/>
 </tile>
 <tile id="7">
  <image source="tree.png" width="32" height="48"/>
 </tile>
</tileset>
