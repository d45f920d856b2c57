-- An object-oriented scheduler: tasks of four kinds pass packets along a priority list.
local Packet = {} Packet.__index = Packet
function Packet.new(link) return setmetatable({link = link, datum = 0}, Packet) end
local Task = {} Task.__index = Task
function Task.init(t, sched, id, pri, queue)
  t.sched = sched; t.id = id; t.pri = pri; t.queue = queue
  t.link = false; t.held = false; t.waiting = false
  return t
end
function Task:isRunnable() return not self.held and (not self.waiting or self.queue ~= false) end
function Task:take()
  local p = self.queue
  if p then self.queue = p.link; p.link = false; self.waiting = false end
  return p
end
function Task:wait() self.waiting = true return self.link end
local function subclass() local c = setmetatable({}, Task) c.__index = c return c end
local IdleTask = subclass()
function IdleTask.new(sched, count)
  local t = Task.init(setmetatable({}, IdleTask), sched, 0, 0, false) t.count = count return t
end
function IdleTask:step(p)
  self.count = self.count - 1
  if self.count == 0 then self.held = true return false end
  return self.sched:release(3, self)
end
local WorkerTask = subclass()
function WorkerTask.new(sched, queue)
  local t = Task.init(setmetatable({}, WorkerTask), sched, 1, 1000, queue) t.v = 0 return t
end
function WorkerTask:step(p)
  if not p then return self:wait() end
  self.v = (self.v + 1) % 26
  p.datum = self.v
  return self.sched:send(p, 2, self)
end
local HandlerTask = subclass()
function HandlerTask.new(sched)
  local t = Task.init(setmetatable({}, HandlerTask), sched, 2, 2000, false) t.sum = 0 return t
end
function HandlerTask:step(p)
  if not p then return self:wait() end
  self.sum = self.sum + p.datum
  return self.sched:send(p, 3, self)
end
local DeviceTask = subclass()
function DeviceTask.new(sched)
  local t = Task.init(setmetatable({}, DeviceTask), sched, 3, 4000, false) t.done = 0 return t
end
function DeviceTask:step(p)
  if not p then return self:wait() end
  self.done = self.done + 1
  self.held = true
  return self.sched:send(p, 1, self)
end
local Scheduler = {} Scheduler.__index = Scheduler
function Scheduler.new() return setmetatable({tasks = {false, false, false, false}, list = false}, Scheduler) end
function Scheduler:add(t)
  self.tasks[t.id + 1] = t
  if not self.list or t.pri > self.list.pri then t.link = self.list; self.list = t return end
  local at = self.list
  while at.link and at.link.pri > t.pri do at = at.link end
  t.link = at.link; at.link = t
end
function Scheduler:send(p, id, from)
  local t = self.tasks[id + 1]
  p.link = false
  if not t.queue then t.queue = p
  else local q = t.queue while q.link do q = q.link end q.link = p end
  if t.pri > from.pri then return t end
  return from
end
function Scheduler:release(id, from)
  local t = self.tasks[id + 1] t.held = false
  if t.pri > from.pri then return t end
  return from
end
function Scheduler:run()
  local t = self.list
  while t do
    if t:isRunnable() then t = t:step(t:take()) else t = t.link end
  end
end
local s = Scheduler.new()
s:add(IdleTask.new(s, 150000))
s:add(WorkerTask.new(s, Packet.new(Packet.new(false))))
s:add(HandlerTask.new(s))
s:add(DeviceTask.new(s))
s:run()
print(s.tasks[3].sum + s.tasks[4].done)
