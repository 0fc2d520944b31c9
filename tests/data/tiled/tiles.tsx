<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="ground" tilewidth="16" tileheight="16" tilecount="8" columns="4" objectalignment="bottom">
 <tileoffset x="-4" y="2"/>
 <properties>
  <property name="biome" value="forest"/>
 </properties>
 <image source="tiles.png" width="64" height="32"/>
 <tile id="2" type="Wall">
  <properties>
   <property name="collidable" type="bool" value="true"/>
   <property name="friction" type="float" value="0.25"/>
  </properties>
 </tile>
 <tile id="5" probability="0.5">
  <objectgroup draworder="index" id="2">
   <object id="1" x="0" y="8" width="16" height="8"/>
  </objectgroup>
  <animation>
   <frame tileid="5" duration="120"/>
   <frame tileid="6" duration="80"/>
  </animation>
 </tile>
</tileset>
