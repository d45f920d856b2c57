-- Records of nine to twelve fields, as ported programs keep them: a scheduler's task control blocks
-- walked along their links, a tokenizer's state stepping through an array of character codes, and a
-- running tally fed with the tokens' numbers; each read and written in methods and in loops.
local Tcb = {} Tcb.__index = Tcb
function Tcb.new(id, pri, link)
  local self = setmetatable({}, Tcb)
  self.link = link; self.id = id; self.pri = pri; self.input = false
  self.packetPending = true; self.taskWaiting = false; self.taskHolding = false
  self.fn = id % 3; self.handle = id; self.count = 0
  return self
end
function Tcb:isRunnable() return not self.taskHolding and (self.packetPending or not self.taskWaiting) end
function Tcb:step()
  self.count = self.count + 1
  self.handle = (self.handle * 7 + self.pri + self.fn) % 1009
  if self.handle % 5 == 0 then self.taskHolding = true end
  if self.handle % 3 == 0 then self.packetPending = false; self.taskWaiting = true end
  self.input = self.handle
end
function Tcb:release() self.taskHolding = false; self.packetPending = true; self.taskWaiting = false end

local Lexer = {} Lexer.__index = Lexer
function Lexer.new(codes)
  local self = setmetatable({}, Lexer)
  self.codes = codes; self.pos = 0; self.line = 1; self.col = 0; self.start = 0; self.kind = 0
  self.number = 0; self.depth = 0; self.tokens = 0; self.idents = 0; self.numbers = 0
  return self
end
function Lexer:skipBlanks()
  local codes = self.codes
  while self.pos < #codes do
    local c = codes[self.pos + 1]
    if c == 32 then self.pos = self.pos + 1; self.col = self.col + 1
    elseif c == 10 then self.pos = self.pos + 1; self.line = self.line + 1; self.col = 0
    else return end
  end
end
function Lexer:next()
  self:skipBlanks()
  local codes = self.codes
  if self.pos >= #codes then self.kind = 0; return false end
  self.start = self.pos
  local c = codes[self.pos + 1]
  if c >= 48 and c <= 57 then
    local v = 0
    while self.pos < #codes and codes[self.pos + 1] >= 48 and codes[self.pos + 1] <= 57 do
      v = (v * 10 + codes[self.pos + 1] - 48) % 1000003
      self.pos = self.pos + 1
    end
    self.number = v; self.kind = 1; self.numbers = self.numbers + 1
  elseif c >= 97 and c <= 122 then
    while self.pos < #codes and codes[self.pos + 1] >= 48 do self.pos = self.pos + 1 end
    self.kind = 2; self.idents = self.idents + 1
  else
    if c == 40 then self.depth = self.depth + 1 else self.depth = self.depth - 1 end
    self.pos = self.pos + 1; self.kind = 3
  end
  self.col = self.col + self.pos - self.start
  self.tokens = self.tokens + 1
  return true
end

local Tally = {} Tally.__index = Tally
function Tally.new()
  local self = setmetatable({}, Tally)
  self.n = 0; self.sum = 0; self.lo = 1000003; self.hi = 0; self.last = 0
  self.ups = 0; self.downs = 0; self.run = 0; self.best = 0
  return self
end
function Tally:add(v)
  self.n = self.n + 1
  self.sum = (self.sum + v) % 1000003
  if v < self.lo then self.lo = v end
  if v > self.hi then self.hi = v end
  if v > self.last then self.ups = self.ups + 1; self.run = self.run + 1; if self.run > self.best then self.best = self.run end
  else self.downs = self.downs + 1; self.run = 0 end
  self.last = v
end

-- The source text: digits, letters, blanks, newlines and parentheses from a linear-congruential generator.
local function makeCodes(n)
  local codes = {}
  local seed = 74755
  for i = 0, n - 1 do
    seed = (seed * 1309 + 13849) % 65536
    local r = seed % 16
    local c
    if r < 5 then c = 48 + seed % 10
    elseif r < 10 then c = 97 + seed % 26
    elseif r < 13 then c = 32
    elseif r == 13 then c = 10
    elseif r == 14 then c = 40
    else c = 41 end
    codes[i + 1] = c
  end
  return codes
end

local function schedule(first, rounds)
  local steps = 0
  for r = 0, rounds - 1 do
    local t = first
    while t do
      if t:isRunnable() then t:step(); steps = steps + 1
      elseif t.count % 2 == r % 2 then t:release() end
      t = t.link
    end
  end
  return steps
end

local tasks = false
for id = 11, 0, -1 do tasks = Tcb.new(id, id * 100 + 7, tasks) end
local steps = schedule(tasks, 40000)

local codes = makeCodes(3000)
local tally = Tally.new()
local tokens, depth, lines = 0, 0, 0
for pass = 0, 59 do
  local lx = Lexer.new(codes)
  while lx:next() do if lx.kind == 1 then tally:add(lx.number + pass) end end
  tokens = tokens + lx.tokens; depth = depth + lx.depth; lines = lines + lx.line
end
local handles = 0
local t = tasks
while t do handles = handles + t.handle + t.count; t = t.link end
io.write(steps, " ", handles, " ", tokens, " ", depth, " ", lines, " ",
  tally.n, " ", tally.sum, " ", tally.lo, " ", tally.hi, " ", tally.best, "\n")
