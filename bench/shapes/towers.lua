-- Method-call-heavy list code: the towers of Hanoi with discs on linked piles.
local Disc = {} Disc.__index = Disc
function Disc.new(size) return setmetatable({size = size, next = false}, Disc) end
local Towers = {} Towers.__index = Towers
function Towers.new() return setmetatable({piles = {false, false, false}, moves = 0}, Towers) end
function Towers:push(pile, disc)
  local top = self.piles[pile + 1]
  if top and disc.size >= top.size then error("cannot put a bigger disc on a smaller one") end
  disc.next = top
  self.piles[pile + 1] = disc
end
function Towers:pop(pile)
  local top = self.piles[pile + 1]
  self.piles[pile + 1] = top.next
  top.next = false
  return top
end
function Towers:moveTop(from, to) self:push(to, self:pop(from)); self.moves = self.moves + 1 end
function Towers:moveDiscs(n, from, to)
  if n == 1 then self:moveTop(from, to) return end
  local other = 3 - from - to
  self:moveDiscs(n - 1, from, other)
  self:moveTop(from, to)
  self:moveDiscs(n - 1, other, to)
end
function Towers:build(pile, n) for i = n - 1, 0, -1 do self:push(pile, Disc.new(i)) end end
local total = 0
for r = 1, 60 do local t = Towers.new(); t:build(0, 13); t:moveDiscs(13, 0, 1); total = total + t.moves end
print(total)
