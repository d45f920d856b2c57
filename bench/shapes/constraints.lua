-- An incremental dataflow constraint solver: variables joined by equality and scale constraints of ranked
-- strengths, a planner that adds and removes constraints incrementally and extracts execution plans; runs
-- a chain test and a projection test, repeated.
local C = dofile("bench/shapes/lib/collections.lua")
local class, Vector = C.class, C.Vector

local Strength = class()
local STRENGTHS
function Strength:init(arithmeticValue, name) self.arithmeticValue = arithmeticValue; self.name = name end
function Strength:sameAs(s) return self.arithmeticValue == s.arithmeticValue end
function Strength:stronger(s) return self.arithmeticValue < s.arithmeticValue end
function Strength:weaker(s) return self.arithmeticValue > s.arithmeticValue end
function Strength:strongest(s) if self:stronger(s) then return self end return s end
function Strength:weakest(s) if self:weaker(s) then return self end return s end
function Strength:nextWeaker() return STRENGTHS[self.arithmeticValue + 2] end

local REQUIRED = Strength.new(0, "required")
local STRONG_PREFERRED = Strength.new(1, "strongPreferred")
local PREFERRED = Strength.new(2, "preferred")
local STRONG_DEFAULT = Strength.new(3, "strongDefault")
local NORMAL = Strength.new(4, "normal")
local WEAK_DEFAULT = Strength.new(5, "weakDefault")
local WEAKEST = Strength.new(6, "weakest")
STRENGTHS = {REQUIRED, STRONG_PREFERRED, PREFERRED, STRONG_DEFAULT, NORMAL, WEAK_DEFAULT, WEAKEST}

-- The directions of a binary constraint.
local NONE = 0
local FORWARD = 1
local BACKWARD = 2

local Variable = class()
function Variable:init(value)
  self.value = value or 0
  self.constraints = Vector.new(2)
  self.determinedBy = nil
  self.walkStrength = WEAKEST
  self.stay = true
  self.mark = 0
end
function Variable:addConstraint(c) self.constraints:append(c) end
function Variable:removeConstraint(c)
  self.constraints:remove(c)
  if self.determinedBy == c then self.determinedBy = nil end
end

local AbstractConstraint = class()
function AbstractConstraint:init(strength) self.strength = strength end
function AbstractConstraint:isInput() return false end
function AbstractConstraint:addConstraint(planner)
  self:addToGraph()
  planner:incrementalAdd(self)
end
function AbstractConstraint:destroyConstraint(planner)
  if self:isSatisfied() then planner:incrementalRemove(self) end
  self:removeFromGraph()
end
function AbstractConstraint:inputsKnown(mark)
  return not self:inputsHasOne(function(v) return not (v.mark == mark or v.stay or v.determinedBy == nil) end)
end
function AbstractConstraint:markInputs(mark) self:inputsDo(function(v) v.mark = mark end) end
-- Chooses a direction, and when the constraint can be satisfied makes it the determiner of its output;
-- returns the constraint that was overridden there (nil if none).
function AbstractConstraint:satisfy(mark, planner)
  self:chooseMethod(mark)
  if self:isSatisfied() then
    self:markInputs(mark)
    local out = self:output()
    local overridden = out.determinedBy
    if overridden ~= nil then overridden:markUnsatisfied() end
    out.determinedBy = self
    if not planner:addPropagate(self, mark) then error("Cycle encountered") end
    out.mark = mark
    return overridden
  end
  if self.strength:sameAs(REQUIRED) then error("Could not satisfy a required constraint") end
  return nil
end

local UnaryConstraint = class(AbstractConstraint)
function UnaryConstraint:init(v, strength, planner)
  AbstractConstraint.init(self, strength)
  self.myOutput = v
  self.satisfied = false
  self:addConstraint(planner)
end
function UnaryConstraint:addToGraph() self.myOutput:addConstraint(self); self.satisfied = false end
function UnaryConstraint:removeFromGraph()
  if self.myOutput ~= nil then self.myOutput:removeConstraint(self) end
  self.satisfied = false
end
function UnaryConstraint:chooseMethod(mark)
  self.satisfied = self.myOutput.mark ~= mark and self.strength:stronger(self.myOutput.walkStrength)
end
function UnaryConstraint:isSatisfied() return self.satisfied end
function UnaryConstraint:markUnsatisfied() self.satisfied = false end
function UnaryConstraint:output() return self.myOutput end
function UnaryConstraint:inputsDo(fn) end
function UnaryConstraint:inputsHasOne(fn) return false end
function UnaryConstraint:recalculate()
  self.myOutput.walkStrength = self.strength
  self.myOutput.stay = not self:isInput()
  if self.myOutput.stay then self:execute() end
end

-- Keeps its variable at its value.
local StayConstraint = class(UnaryConstraint)
function StayConstraint:init(v, strength, planner) UnaryConstraint.init(self, v, strength, planner) end
function StayConstraint:execute() end

-- Marks its variable as changed from outside the plan.
local EditConstraint = class(UnaryConstraint)
function EditConstraint:init(v, strength, planner) UnaryConstraint.init(self, v, strength, planner) end
function EditConstraint:isInput() return true end
function EditConstraint:execute() end

local BinaryConstraint = class(AbstractConstraint)
function BinaryConstraint:init(v1, v2, strength)
  AbstractConstraint.init(self, strength)
  self.v1 = v1
  self.v2 = v2
  self.direction = NONE
end
function BinaryConstraint:isSatisfied() return self.direction ~= NONE end
function BinaryConstraint:addToGraph()
  self.v1:addConstraint(self)
  self.v2:addConstraint(self)
  self.direction = NONE
end
function BinaryConstraint:removeFromGraph()
  if self.v1 ~= nil then self.v1:removeConstraint(self) end
  if self.v2 ~= nil then self.v2:removeConstraint(self) end
  self.direction = NONE
end
function BinaryConstraint:chooseMethod(mark)
  if self.v1.mark == mark then
    if self.v2.mark ~= mark and self.strength:stronger(self.v2.walkStrength) then self.direction = FORWARD
    else self.direction = NONE end
    return
  end
  if self.v2.mark == mark then
    if self.v1.mark ~= mark and self.strength:stronger(self.v1.walkStrength) then self.direction = BACKWARD
    else self.direction = NONE end
    return
  end
  if self.v1.walkStrength:weaker(self.v2.walkStrength) then
    if self.strength:stronger(self.v1.walkStrength) then self.direction = BACKWARD
    else self.direction = NONE end
  else
    if self.strength:stronger(self.v2.walkStrength) then self.direction = FORWARD
    else self.direction = BACKWARD end
  end
end
function BinaryConstraint:markUnsatisfied() self.direction = NONE end
function BinaryConstraint:input() if self.direction == FORWARD then return self.v1 end return self.v2 end
function BinaryConstraint:output() if self.direction == FORWARD then return self.v2 end return self.v1 end
function BinaryConstraint:inputsDo(fn) if self.direction == FORWARD then fn(self.v1) else fn(self.v2) end end
function BinaryConstraint:inputsHasOne(fn) if self.direction == FORWARD then return fn(self.v1) end return fn(self.v2) end
function BinaryConstraint:recalculate()
  local ihn = self:input()
  local out = self:output()
  out.walkStrength = self.strength:weakest(ihn.walkStrength)
  out.stay = ihn.stay
  if out.stay then self:execute() end
end

-- Keeps two variables equal.
local EqualityConstraint = class(BinaryConstraint)
function EqualityConstraint:init(v1, v2, strength, planner)
  BinaryConstraint.init(self, v1, v2, strength)
  self:addConstraint(planner)
end
function EqualityConstraint:execute() self:output().value = self:input().value end

-- Keeps dest == src * scale + offset.
local ScaleConstraint = class(BinaryConstraint)
function ScaleConstraint:init(src, scale, offset, dest, strength, planner)
  BinaryConstraint.init(self, src, dest, strength)
  self.scale = scale
  self.offset = offset
  self:addConstraint(planner)
end
function ScaleConstraint:addToGraph()
  BinaryConstraint.addToGraph(self)
  self.scale:addConstraint(self)
  self.offset:addConstraint(self)
end
function ScaleConstraint:removeFromGraph()
  BinaryConstraint.removeFromGraph(self)
  if self.scale ~= nil then self.scale:removeConstraint(self) end
  if self.offset ~= nil then self.offset:removeConstraint(self) end
end
function ScaleConstraint:inputsDo(fn)
  fn(self.scale)
  fn(self.offset)
  BinaryConstraint.inputsDo(self, fn)
end
function ScaleConstraint:inputsHasOne(fn)
  return fn(self.scale) or fn(self.offset) or BinaryConstraint.inputsHasOne(self, fn)
end
function ScaleConstraint:execute()
  if self.direction == FORWARD then self.v2.value = self.v1.value * self.scale.value + self.offset.value
  else self.v1.value = (self.v2.value - self.offset.value) // self.scale.value end
end
function ScaleConstraint:recalculate()
  local ihn = self:input()
  local out = self:output()
  out.walkStrength = self.strength:weakest(ihn.walkStrength)
  out.stay = ihn.stay and self.scale.stay and self.offset.stay
  if out.stay then self:execute() end
end

-- The constraints to execute, in order, to bring the outputs up to date after an input changed.
local Plan = class(Vector)
function Plan:init() Vector.init(self, 15) end
function Plan:execute() self:forEach(function(c) c:execute() end) end

local Planner = class()
function Planner:init() self.currentMark = 1 end
function Planner:newMark() self.currentMark = self.currentMark + 1; return self.currentMark end
function Planner:incrementalAdd(c)
  local mark = self:newMark()
  local overridden = c:satisfy(mark, self)
  while overridden ~= nil do overridden = overridden:satisfy(mark, self) end
end
-- Removes c and re-satisfies, strongest first, the constraints it leaves unsatisfied.
function Planner:incrementalRemove(c)
  local out = c:output()
  c:markUnsatisfied()
  c:removeFromGraph()
  local unsatisfied = self:removePropagateFrom(out)
  local strength = REQUIRED
  local planner = self
  repeat
    unsatisfied:forEach(function(u) if u.strength:sameAs(strength) then planner:incrementalAdd(u) end end)
    strength = strength:nextWeaker()
  until strength == WEAKEST
end
function Planner:makePlan(sources)
  local mark = self:newMark()
  local plan = Plan.new()
  local todo = sources
  while not todo:isEmpty() do
    local c = todo:removeFirst()
    if c:output().mark ~= mark and c:inputsKnown(mark) then
      plan:append(c)
      c:output().mark = mark
      self:addConstraintsConsumingTo(c:output(), todo)
    end
  end
  return plan
end
function Planner:extractPlanFromConstraints(constraints)
  local sources = Vector.new()
  constraints:forEach(function(c) if c:isInput() and c:isSatisfied() then sources:append(c) end end)
  return self:makePlan(sources)
end
-- Recomputes the walk strength and stay of everything downstream of c; false on a cycle.
function Planner:addPropagate(c, mark)
  local todo = Vector.new()
  todo:append(c)
  while not todo:isEmpty() do
    local d = todo:removeFirst()
    if d:output().mark == mark then
      self:incrementalRemove(c)
      return false
    end
    d:recalculate()
    self:addConstraintsConsumingTo(d:output(), todo)
  end
  return true
end
function Planner:constraintsConsuming(v, fn)
  local determining = v.determinedBy
  v.constraints:forEach(function(c) if c ~= determining and c:isSatisfied() then fn(c) end end)
end
function Planner:addConstraintsConsumingTo(v, coll)
  self:constraintsConsuming(v, function(c) coll:append(c) end)
end
function Planner:removePropagateFrom(out)
  local unsatisfied = Vector.new()
  out.determinedBy = nil
  out.walkStrength = WEAKEST
  out.stay = true
  local todo = Vector.new()
  todo:append(out)
  while not todo:isEmpty() do
    local v = todo:removeFirst()
    v.constraints:forEach(function(c) if not c:isSatisfied() then unsatisfied:append(c) end end)
    self:constraintsConsuming(v, function(c) c:recalculate(); todo:append(c:output()) end)
  end
  unsatisfied:sort(function(c1, c2) return c1.strength.arithmeticValue - c2.strength.arithmeticValue end)
  return unsatisfied
end
function Planner:change(v, newValue)
  local edit = EditConstraint.new(v, PREFERRED, self)
  local edits = Vector.new()
  edits:append(edit)
  local plan = self:extractPlanFromConstraints(edits)
  for i = 0, 9 do
    v.value = newValue
    plan:execute()
  end
  edit:destroyConstraint(self)
end

-- A chain of n equality constraints, a stay on the last variable and an edit on the first: every value
-- set on the first must reach the last. Returns the sum of the values seen there.
local function chainTest(n)
  local planner = Planner.new()
  local vars = {}
  for i = 0, n do vars[i + 1] = Variable.new() end
  for i = 0, n - 1 do EqualityConstraint.new(vars[i + 1], vars[i + 2], REQUIRED, planner) end
  StayConstraint.new(vars[n + 1], STRONG_DEFAULT, planner)
  local edit = EditConstraint.new(vars[1], PREFERRED, planner)
  local edits = Vector.new()
  edits:append(edit)
  local plan = planner:extractPlanFromConstraints(edits)
  local sum = 0
  for i = 0, 99 do
    vars[1].value = i
    plan:execute()
    if vars[n + 1].value ~= i then error("Chain test failed") end
    sum = sum + vars[n + 1].value
  end
  edit:destroyConstraint(planner)
  return sum
end

-- n pairs dest = src * scale + offset sharing scale and offset; edits on a source, a destination, the
-- scale and the offset must each reach the other side. Returns a sum of the values checked.
local function projectionTest(n)
  local planner = Planner.new()
  local scale = Variable.new(10)
  local offset = Variable.new(1000)
  local src = nil
  local dst = nil
  local dests = Vector.new()
  for i = 0, n - 1 do
    src = Variable.new(i)
    dst = Variable.new(i)
    dests:append(dst)
    StayConstraint.new(src, NORMAL, planner)
    ScaleConstraint.new(src, scale, offset, dst, REQUIRED, planner)
  end
  planner:change(src, 17)
  if dst.value ~= 1170 then error("Projection test 1 failed") end
  planner:change(dst, 1050)
  if src.value ~= 5 then error("Projection test 2 failed") end
  local sum = dst.value + src.value
  planner:change(scale, 5)
  for i = 0, n - 2 do
    if dests:at(i).value ~= i * 5 + 1000 then error("Projection test 3 failed") end
    sum = sum + dests:at(i).value
  end
  planner:change(offset, 2000)
  for i = 0, n - 2 do
    if dests:at(i).value ~= i * 5 + 2000 then error("Projection test 4 failed") end
    sum = sum + dests:at(i).value
  end
  return sum
end

local check = 0
for run = 0, 1 do
  check = (check + chainTest(1000) + projectionTest(1000)) & 1073741823
end
io.write(check, "\n")
