-- Small objects with a handful of integer fields: balls bouncing in a box, each step a method call that
-- moves a ball and reverses its velocity at a wall, the bounces counted through a closure.
local C = dofile("bench/shapes/lib/collections.lua")

local Ball = C.class()
function Ball:init(random)
  self.x = random:next() % 500
  self.y = random:next() % 500
  self.xVel = (random:next() % 300) - 150
  self.yVel = (random:next() % 300) - 150
end
function Ball:bounce()
  local xLimit = 500; local yLimit = 500
  local bounced = false
  self.x = self.x + self.xVel
  self.y = self.y + self.yVel
  if self.x > xLimit then self.x = xLimit; self.xVel = 0 - math.abs(self.xVel); bounced = true end
  if self.x < 0 then self.x = 0; self.xVel = math.abs(self.xVel); bounced = true end
  if self.y > yLimit then self.y = yLimit; self.yVel = 0 - math.abs(self.yVel); bounced = true end
  if self.y < 0 then self.y = 0; self.yVel = math.abs(self.yVel); bounced = true end
  return bounced
end

local function bounceBenchmark()
  local random = C.Random.new()
  local ballCount = 100
  local bounces = 0
  local balls = C.Vector.new(ballCount)
  for i = 0, ballCount - 1 do balls:append(Ball.new(random)) end
  for step = 0, 49 do
    balls:forEach(function(ball) if ball:bounce() then bounces = bounces + 1 end end)
  end
  return bounces
end

local total = 0
for r = 1, 150 do total = total + bounceBenchmark() end
print(total)
