-- Recursion and array writes by index: every permutation of six elements by the recursive swap method,
-- counted in a field of the object that does it.
local C = dofile("bench/shapes/lib/collections.lua")

local Permute = C.class()
function Permute:init() self.count = 0; self.v = false end
function Permute:run()
  self.count = 0
  self.v = {}
  for i = 0, 5 do self.v[i + 1] = 0 end
  self:permute(6)
  return self.count
end
function Permute:permute(n)
  self.count = self.count + 1
  if n ~= 0 then
    local n1 = n - 1
    self:permute(n1)
    for i = n1, 0, -1 do
      self:swap(n1, i)
      self:permute(n1)
      self:swap(n1, i)
    end
  end
end
function Permute:swap(i, j)
  local tmp = self.v[i + 1]
  self.v[i + 1] = self.v[j + 1]
  self.v[j + 1] = tmp
end

local total = 0
for r = 1, 100 do total = total + Permute.new():run() end
print(total)
