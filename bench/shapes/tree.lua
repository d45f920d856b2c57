-- Method-call-heavy tree code: a binary search tree filled, searched and walked.
local Node = {} Node.__index = Node
function Node.new(key) return setmetatable({key = key, left = false, right = false}, Node) end
function Node:insert(key)
  if key < self.key then if not self.left then self.left = Node.new(key) else self.left:insert(key) end
  elseif key > self.key then if not self.right then self.right = Node.new(key) else self.right:insert(key) end end
end
function Node:contains(key)
  if key == self.key then return true end
  local nxt
  if key < self.key then nxt = self.left else nxt = self.right end
  return nxt ~= false and nxt:contains(key)
end
function Node:count()
  local n = 1
  if self.left then n = n + self.left:count() end
  if self.right then n = n + self.right:count() end
  return n
end
local total = 0
for r = 0, 7 do
  local seed = 74755 + r
  local root = Node.new(5000)
  for i = 1, 5000 do seed = (seed * 1309 + 13849) % 65536; root:insert(seed % 10000) end
  local found = 0
  for k = 0, 9999 do if root:contains(k) then found = found + 1 end end
  total = total + found + root:count()
end
print(total)
