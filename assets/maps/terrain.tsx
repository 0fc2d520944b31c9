<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="terrain" tilewidth="96" tileheight="96" tilecount="16" columns="8">
 <image source="terrain.png" width="768" height="192"/>
 <tile id="7" type="Mud">
  <properties>
   <property name="slow_multiplier" type="float" value="0.6"/>
   <property name="friction" type="float" value="0.8"/>
  </properties>
 </tile>
 <tile id="8" type="Water">
  <animation>
   <frame tileid="8" duration="320"/>
   <frame tileid="9" duration="220"/>
   <frame tileid="10" duration="220"/>
   <frame tileid="11" duration="220"/>
  </animation>
 </tile>
 <tile id="12" type="Wall">
  <properties>
   <property name="blocks_vision" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="13" type="Wall">
  <properties>
   <property name="blocks_vision" type="bool" value="true"/>
  </properties>
 </tile>
 <tile id="14" type="Wall">
  <properties>
   <property name="blocks_vision" type="bool" value="true"/>
  </properties>
 </tile>
</tileset>
