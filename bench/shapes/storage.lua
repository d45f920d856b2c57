-- Allocation of many arrays: a tree of arrays built recursively, four children a node down to depth
-- seven, the leaves arrays of a random length, counting the arrays made.
local C = dofile("bench/shapes/lib/collections.lua")

-- An array of n empty slots (false stands for the empty slot, so that the table holds n entries).
local function newArray(n)
  local a = {}
  for i = 1, n do a[i] = false end
  return a
end

local Storage = C.class()
function Storage:init() self.count = 0 end
function Storage:run()
  local random = C.Random.new()
  self.count = 0
  self:buildTreeDepth(7, random)
  return self.count
end
function Storage:buildTreeDepth(depth, random)
  self.count = self.count + 1
  if depth == 1 then return newArray(random:next() % 10 + 1) end
  local arr = newArray(4)
  for i = 0, 3 do arr[i + 1] = self:buildTreeDepth(depth - 1, random) end
  return arr
end

local total = 0
for r = 1, 100 do total = total + Storage.new():run() end
print(total)
