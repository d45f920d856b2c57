-- Backtracking over arrays of booleans: the eight queens placed column by column, with the free rows
-- and both diagonals kept in three arrays and the row of each queen in a fourth.
local C = dofile("bench/shapes/lib/collections.lua")

local function filledArray(n, value)
  local a = {}
  for i = 0, n - 1 do a[i + 1] = value end
  return a
end

local Queens = C.class()
function Queens:init()
  self.freeRows = filledArray(8, true)
  self.freeMaxs = filledArray(16, true)
  self.freeMins = filledArray(16, true)
  self.queenRows = filledArray(8, -1)
end
function Queens:solve() return self:placeQueen(0) end
function Queens:placeQueen(c)
  for r = 0, 7 do
    if self:getRowColumn(r, c) then
      self.queenRows[r + 1] = c
      self:setRowColumn(r, c, false)
      if c == 7 then return true end
      if self:placeQueen(c + 1) then return true end
      self:setRowColumn(r, c, true)
    end
  end
  return false
end
function Queens:getRowColumn(r, c)
  return self.freeRows[r + 1] and self.freeMaxs[c + r + 1] and self.freeMins[c - r + 7 + 1]
end
function Queens:setRowColumn(r, c, v)
  self.freeRows[r + 1] = v
  self.freeMaxs[c + r + 1] = v
  self.freeMins[c - r + 7 + 1] = v
end

local function queensBenchmark()
  local result = true
  for i = 0, 9 do result = result and Queens.new():solve() end
  return result
end

local solved = 0
for r = 1, 200 do if queensBenchmark() then solved = solved + 1 end end
print(solved)
