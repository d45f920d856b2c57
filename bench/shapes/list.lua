-- Recursive list code: the classic list benchmark (make, compare lengths, tail).
local Element = {} Element.__index = Element
function Element.new(v) return setmetatable({val = v, next = false}, Element) end
function Element:length() if not self.next then return 1 end return 1 + self.next:length() end
local ListBench = {} ListBench.__index = ListBench
function ListBench.new() return setmetatable({}, ListBench) end
function ListBench:makeList(length)
  if length == 0 then return false end
  local e = Element.new(length)
  e.next = self:makeList(length - 1)
  return e
end
function ListBench:isShorterThan(x, y)
  local xTail, yTail = x, y
  while yTail do
    if not xTail then return true end
    xTail = xTail.next; yTail = yTail.next
  end
  return false
end
function ListBench:tail(x, y, z)
  if self:isShorterThan(y, x) then
    return self:tail(self:tail(x.next, y, z), self:tail(y.next, z, x), self:tail(z.next, x, y))
  end
  return z
end
function ListBench:run() return self:tail(self:makeList(15), self:makeList(10), self:makeList(6)):length() end
local sum = 0
local b = ListBench.new()
for i = 1, 120 do sum = sum + b:run() end
print(sum)
