-- Collision detection of aircraft: frames of positions on circles are turned into motions, drawn on a
-- voxel map (a red-black tree keyed by 2D vectors, filled by recursing into neighbouring voxels), and the
-- motions sharing a voxel are checked pairwise by solving a quadratic in floats.
local C = dofile("bench/shapes/lib/collections.lua")
local Vector = C.Vector

local MIN_X = 0.0; local MIN_Y = 0.0; local MAX_X = 1000.0; local MAX_Y = 1000.0
local MIN_Z = 0.0; local MAX_Z = 10.0
local PROXIMITY_RADIUS = 1.0
local GOOD_VOXEL_SIZE = PROXIMITY_RADIUS * 2.0
local TOLERANCE = 0.000000001

-- Orders two floats, taking those closer than the tolerance as equal.
local function compareNumbers(a, b)
  local d = a - b
  if d < TOLERANCE and d > -TOLERANCE then return 0 end
  if d < 0.0 then return -1 else return 1 end
end

local Vector2D = C.class()
function Vector2D:init(x, y) self.x = x; self.y = y end
function Vector2D:plus(other) return Vector2D.new(self.x + other.x, self.y + other.y) end
function Vector2D:minus(other) return Vector2D.new(self.x - other.x, self.y - other.y) end
function Vector2D:compareTo(other)
  local result = compareNumbers(self.x, other.x)
  if result ~= 0 then return result end
  return compareNumbers(self.y, other.y)
end
local HORIZONTAL = Vector2D.new(GOOD_VOXEL_SIZE, 0.0)
local VERTICAL = Vector2D.new(0.0, GOOD_VOXEL_SIZE)

local Vector3D = C.class()
function Vector3D:init(x, y, z) self.x = x; self.y = y; self.z = z end
function Vector3D:plus(other) return Vector3D.new(self.x + other.x, self.y + other.y, self.z + other.z) end
function Vector3D:minus(other) return Vector3D.new(self.x - other.x, self.y - other.y, self.z - other.z) end
function Vector3D:dot(other) return self.x * other.x + self.y * other.y + self.z * other.z end
function Vector3D:squaredMagnitude() return self:dot(self) end
function Vector3D:magnitude() return math.sqrt(self:squaredMagnitude()) end
function Vector3D:times(amount) return Vector3D.new(self.x * amount, self.y * amount, self.z * amount) end

local CallSign = C.class()
function CallSign:init(value) self.value = value end
function CallSign:compareTo(other)
  if self.value == other.value then return 0 end
  if self.value < other.value then return -1 else return 1 end
end

local Aircraft = C.class()
function Aircraft:init(callsign, position) self.callsign = callsign; self.position = position end

local Collision = C.class()
function Collision:init(aircraftA, aircraftB, position) self.aircraftA = aircraftA; self.aircraftB = aircraftB; self.position = position end

local Motion = C.class()
function Motion:init(callsign, posOne, posTwo) self.callsign = callsign; self.posOne = posOne; self.posTwo = posTwo end
function Motion:delta() return self.posTwo:minus(self.posOne) end
-- Where the two aircraft come within the proximity radius of each other during the frame, or nil.
function Motion:findIntersection(other)
  local init1 = self.posOne; local init2 = other.posOne
  local vec1 = self:delta(); local vec2 = other:delta()
  local radius = PROXIMITY_RADIUS
  local a = vec2:minus(vec1):squaredMagnitude()
  if a ~= 0.0 then
    local b = 2.0 * init1:minus(init2):dot(vec1:minus(vec2))
    local c = -radius * radius + init2:minus(init1):squaredMagnitude()
    local discr = b * b - 4.0 * a * c
    if discr < 0.0 then return nil end
    local v1 = (-b - math.sqrt(discr)) / (2.0 * a)
    local v2 = (-b + math.sqrt(discr)) / (2.0 * a)
    if v1 <= v2 and ((v1 <= 1.0 and 1.0 <= v2) or (v1 <= 0.0 and 0.0 <= v2) or (0.0 <= v1 and v2 <= 1.0)) then
      local v = v1 <= 0.0 and 0.0 or v1
      local result1 = init1:plus(vec1:times(v))
      local result2 = init2:plus(vec2:times(v))
      local result = result1:plus(result2):times(0.5)
      if result.x >= MIN_X and result.x <= MAX_X and result.y >= MIN_Y and result.y <= MAX_Y and
         result.z >= MIN_Z and result.z <= MAX_Z then return result end
    end
    return nil
  end
  local dist = init2:minus(init1):magnitude()
  if dist <= radius then return init1:plus(init2):times(0.5) end
  return nil
end

local RbtEntry = C.class()
function RbtEntry:init(key, value) self.key = key; self.value = value end

local function treeMinimum(x)
  while x.left ~= nil do x = x.left end
  return x
end

local RbtNode = C.class()
function RbtNode:init(key, value) self.key = key; self.value = value; self.left = nil; self.right = nil; self.parent = nil; self.color = "red" end
function RbtNode:successor()
  local x = self
  if x.right ~= nil then return treeMinimum(x.right) end
  local y = x.parent
  while y ~= nil and x == y.right do x = y; y = y.parent end
  return y
end

local InsertResult = C.class()
function InsertResult:init(isNewEntry, newNode, oldValue) self.isNewEntry = isNewEntry; self.newNode = newNode; self.oldValue = oldValue end

-- A map ordered by the keys' compareTo; put answers the value it replaced, or nil.
local RedBlackTree = C.class()
function RedBlackTree:init() self.root = nil end
function RedBlackTree:put(key, value)
  local insertion = self:treeInsert(key, value)
  if not insertion.isNewEntry then return insertion.oldValue end
  local x = insertion.newNode
  while x ~= self.root and x.parent.color == "red" do
    local grand = x.parent.parent
    local onLeft = x.parent == grand.left
    local uncle; if onLeft then uncle = grand.right else uncle = grand.left end
    if uncle ~= nil and uncle.color == "red" then
      x.parent.color = "black"; uncle.color = "black"; grand.color = "red"
      x = grand
    else
      local inner; if onLeft then inner = x.parent.right else inner = x.parent.left end
      if x == inner then x = x.parent; self:rotate(x, onLeft) end
      x.parent.color = "black"
      x.parent.parent.color = "red"
      self:rotate(x.parent.parent, not onLeft)
    end
  end
  self.root.color = "black"
  return nil
end
function RedBlackTree:at(key)
  local node = self:findNode(key)
  if node == nil then return nil end
  return node.value
end
function RedBlackTree:forEach(fn)
  if self.root == nil then return end
  local current = treeMinimum(self.root)
  while current ~= nil do
    fn(RbtEntry.new(current.key, current.value))
    current = current:successor()
  end
end
function RedBlackTree:findNode(key)
  local current = self.root
  while current ~= nil do
    local comparison = key:compareTo(current.key)
    if comparison == 0 then return current end
    if comparison < 0 then current = current.left else current = current.right end
  end
  return nil
end
function RedBlackTree:treeInsert(key, value)
  local y = nil
  local x = self.root
  while x ~= nil do
    y = x
    local comparison = key:compareTo(x.key)
    if comparison < 0 then x = x.left
    elseif comparison > 0 then x = x.right
    else
      local oldValue = x.value
      x.value = value
      return InsertResult.new(false, nil, oldValue)
    end
  end
  local z = RbtNode.new(key, value)
  z.parent = y
  if y == nil then self.root = z
  elseif key:compareTo(y.key) < 0 then y.left = z
  else y.right = z end
  return InsertResult.new(true, z, nil)
end
-- Turns x's right child into its parent (toLeft) or its left child (otherwise).
function RedBlackTree:rotate(x, toLeft)
  local y; if toLeft then y = x.right else y = x.left end
  local inner; if toLeft then inner = y.left else inner = y.right end
  if toLeft then x.right = inner else x.left = inner end
  if inner ~= nil then inner.parent = x end
  y.parent = x.parent
  if x.parent == nil then self.root = y
  elseif x == x.parent.left then x.parent.left = y
  else x.parent.right = y end
  if toLeft then y.left = x else y.right = x end
  x.parent = y
end

-- Aircraft in pairs, one on a cosine and one on a sine, both drifting along x with the time.
local Simulator = C.class()
function Simulator:init(numAircraft)
  self.aircraft = Vector.new()
  for i = 0, numAircraft - 1 do self.aircraft:append(CallSign.new(i)) end
end
function Simulator:simulate(time)
  local frame = Vector.new()
  for i = 0, self.aircraft:size() - 1, 2 do
    frame:append(Aircraft.new(self.aircraft:at(i), Vector3D.new(time, math.cos(time) * 2.0 + i * 3.0, 10.0)))
    frame:append(Aircraft.new(self.aircraft:at(i + 1), Vector3D.new(time, math.sin(time) * 2.0 + i * 3.0, 10.0)))
  end
  return frame
end

local CollisionDetector = C.class()
function CollisionDetector:init() self.state = RedBlackTree.new() end
function CollisionDetector:handleNewFrame(frame)
  local motions = Vector.new()
  local seen = RedBlackTree.new()
  local state = self.state
  frame:forEach(function(aircraft)
    local oldPosition = state:put(aircraft.callsign, aircraft.position)
    local newPosition = aircraft.position
    seen:put(aircraft.callsign, true)
    -- an aircraft seen for the first time has not moved yet
    if oldPosition == nil then oldPosition = newPosition end
    motions:append(Motion.new(aircraft.callsign, oldPosition, newPosition))
  end)
  -- every frame carries every aircraft, so none is ever dropped from the state; the walk checks it
  state:forEach(function(e) if seen:at(e.key) == nil then error("aircraft left the frame") end end)
  local allReduced = self:reduceCollisionSet(motions)
  local collisions = Vector.new()
  allReduced:forEach(function(reduced)
    for i = 0, reduced:size() - 1 do
      local motion1 = reduced:at(i)
      for j = i + 1, reduced:size() - 1 do
        local motion2 = reduced:at(j)
        local collision = motion1:findIntersection(motion2)
        if collision ~= nil then collisions:append(Collision.new(motion1.callsign, motion2.callsign, collision)) end
      end
    end
  end)
  return collisions
end
-- The motions grouped by the voxels they pass through, keeping the groups of two or more.
function CollisionDetector:reduceCollisionSet(motions)
  local voxelMap = RedBlackTree.new()
  local self = self
  motions:forEach(function(motion) self:drawMotionOnVoxelMap(voxelMap, motion) end)
  local result = Vector.new()
  voxelMap:forEach(function(e) if e.value:size() > 1 then result:append(e.value) end end)
  return result
end
function CollisionDetector:voxelHash(position)
  local xDiv = math.floor(position.x / GOOD_VOXEL_SIZE)
  local yDiv = math.floor(position.y / GOOD_VOXEL_SIZE)
  return Vector2D.new(GOOD_VOXEL_SIZE * xDiv, GOOD_VOXEL_SIZE * yDiv)
end
function CollisionDetector:drawMotionOnVoxelMap(voxelMap, motion)
  local seen = RedBlackTree.new()
  self:recurse(voxelMap, seen, self:voxelHash(motion.posOne), motion)
end
function CollisionDetector:recurse(voxelMap, seen, nextVoxel, motion)
  if not self:isInVoxel(nextVoxel, motion) then return end
  if seen:put(nextVoxel, true) ~= nil then return end
  self:putIntoMap(voxelMap, motion, nextVoxel)
  self:recurse(voxelMap, seen, nextVoxel:minus(HORIZONTAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:plus(HORIZONTAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:minus(VERTICAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:plus(VERTICAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:minus(HORIZONTAL):minus(VERTICAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:minus(HORIZONTAL):plus(VERTICAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:plus(HORIZONTAL):minus(VERTICAL), motion)
  self:recurse(voxelMap, seen, nextVoxel:plus(HORIZONTAL):plus(VERTICAL), motion)
end
function CollisionDetector:putIntoMap(voxelMap, motion, voxel)
  local motions = voxelMap:at(voxel)
  if motions == nil then
    motions = Vector.new()
    voxelMap:put(voxel, motions)
  end
  motions:append(motion)
end
-- Whether the motion passes through the voxel (grown by half the radius); a motion standing still on an
-- axis is tested by position, as there is no time at which it crosses.
function CollisionDetector:isInVoxel(voxel, motion)
  if voxel.x > MAX_X or voxel.x < MIN_X or voxel.y > MAX_Y or voxel.y < MIN_Y then return false end
  local init = motion.posOne; local fin = motion.posTwo
  local vs = GOOD_VOXEL_SIZE; local r = PROXIMITY_RADIUS / 2.0
  return self:crossesSpan(voxel.x, vs, r, init.x, fin.x - init.x) and
         self:crossesSpan(voxel.y, vs, r, init.y, fin.y - init.y)
end
-- Whether a point starting at p0 and moving by pv during the frame is within [v - r, v + vs + r].
function CollisionDetector:crossesSpan(v, vs, r, p0, pv)
  if pv == 0.0 then return v <= p0 + r and p0 - r <= v + vs end
  local low = (v - r - p0) / pv
  local high = (v + vs + r - p0) / pv
  if pv < 0.0 then local tmp = low; low = high; high = tmp end
  return (low <= 1.0 and 1.0 <= high) or (low <= 0.0 and 0.0 <= high) or (0.0 <= low and high <= 1.0)
end

local function benchmark(numAircraft, numFrames)
  local simulator = Simulator.new(numAircraft)
  local detector = CollisionDetector.new()
  local actualCollisions = 0
  for i = 0, numFrames - 1 do
    local time = i / 10.0
    local collisions = detector:handleNewFrame(simulator:simulate(time))
    actualCollisions = actualCollisions + collisions:size()
  end
  return actualCollisions
end

local total = 0
for n = 0, 1 do total = total + benchmark(20, 100) end
io.write("collisions " .. total .. "\n")
