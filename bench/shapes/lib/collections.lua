-- The Lua twin of collections.qv: the same classes, methods and results (indices start at 0 in the
-- methods, as there). Loaded with `local C = dofile("bench/shapes/lib/collections.lua")` from the
-- repository root.
local function class(base)
  local c = {}; c.__index = c
  if base then setmetatable(c, {__index = base}) end
  c.new = function(...) local o = setmetatable({}, c); o:init(...); return o end
  return c
end

local Vector = class()
function Vector:init(size) self.capacityN = size or 50; self.storage = {}; self.firstIdx = 0; self.lastIdx = 0 end
function Vector:at(idx)
  if idx >= self.capacityN then return nil end
  return self.storage[idx + 1]
end
function Vector:atPut(idx, val)
  if idx >= self.capacityN then
    local newLength = self.capacityN
    while newLength <= idx do newLength = newLength * 2 end
    local old = self.storage; self.storage = {}
    for i = 1, self.capacityN do self.storage[i] = old[i] end
    self.capacityN = newLength
  end
  self.storage[idx + 1] = val
  if self.lastIdx < idx + 1 then self.lastIdx = idx + 1 end
end
function Vector:append(elem)
  if self.lastIdx >= self.capacityN then
    local old = self.storage; self.storage = {}
    for i = 1, self.capacityN do self.storage[i] = old[i] end
    self.capacityN = self.capacityN * 2
  end
  self.storage[self.lastIdx + 1] = elem
  self.lastIdx = self.lastIdx + 1
end
function Vector:isEmpty() return self.lastIdx == self.firstIdx end
function Vector:size() return self.lastIdx - self.firstIdx end
function Vector:forEach(fn) for i = self.firstIdx + 1, self.lastIdx do fn(self.storage[i]) end end
function Vector:hasSome(fn)
  for i = self.firstIdx + 1, self.lastIdx do if fn(self.storage[i]) then return true end end
  return false
end
function Vector:getOne(fn)
  for i = self.firstIdx + 1, self.lastIdx do local e = self.storage[i]; if fn(e) then return e end end
  return nil
end
function Vector:first() if self:isEmpty() then return nil end return self.storage[self.firstIdx + 1] end
function Vector:removeFirst()
  if self:isEmpty() then return nil end
  self.firstIdx = self.firstIdx + 1
  return self.storage[self.firstIdx]
end
function Vector:remove(obj)
  local kept = {}
  local newLast = 0; local found = false
  self:forEach(function(it) if it == obj then found = true else kept[newLast + 1] = it; newLast = newLast + 1 end end)
  self.storage = kept; self.lastIdx = newLast; self.firstIdx = 0
  return found
end
function Vector:removeAll() self.firstIdx = 0; self.lastIdx = 0; self.storage = {} end
function Vector:capacity() return self.capacityN end
function Vector:sort(compare)
  -- insertion sort: the programs sort short vectors only
  local s = self.storage
  for i = self.firstIdx + 2, self.lastIdx do
    local e = s[i]; local j = i - 1
    while j >= self.firstIdx + 1 and compare(s[j], e) > 0 do s[j + 1] = s[j]; j = j - 1 end
    s[j + 1] = e
  end
end

local Set = class()
function Set:init(size) self.items = Vector.new(size or 10) end
function Set:size() return self.items:size() end
function Set:forEach(fn) self.items:forEach(fn) end
function Set:hasSome(fn) return self.items:hasSome(fn) end
function Set:getOne(fn) return self.items:getOne(fn) end
function Set:add(obj) if not self:contains(obj) then self.items:append(obj) end end
function Set:contains(obj) return self.items:hasSome(function(e) return e == obj end) end
function Set:removeAll() self.items:removeAll() end
function Set:collect(fn) local coll = Vector.new(); self:forEach(function(e) coll:append(fn(e)) end); return coll end

local DictEntry = class()
function DictEntry:init(hash, key, value, nxt) self.hash = hash; self.key = key; self.value = value; self.next = nxt end
function DictEntry:match(hash, key) return self.hash == hash and self.key == key end

-- Keys are integers or objects with a customHash() method; they match by ==.
local Dictionary = class()
function Dictionary:init(size) self.bucketsN = size or 16; self.buckets = {}; self.count = 0 end
function Dictionary:hashOf(key)
  if key == nil then return 0 end
  local hash = math.type(key) == "integer" and key or key:customHash()
  return hash ~ (hash >> 16)
end
function Dictionary:bucketOf(hash) return self.buckets[(hash & (self.bucketsN - 1)) + 1] end
function Dictionary:size() return self.count end
function Dictionary:isEmpty() return self.count == 0 end
function Dictionary:at(key)
  local hash = self:hashOf(key)
  local e = self:bucketOf(hash)
  while e ~= nil do if e:match(hash, key) then return e.value end e = e.next end
  return nil
end
function Dictionary:containsKey(key)
  local hash = self:hashOf(key)
  local e = self:bucketOf(hash)
  while e ~= nil do if e:match(hash, key) then return true end e = e.next end
  return false
end
function Dictionary:atPut(key, value)
  local hash = self:hashOf(key)
  local i = (hash & (self.bucketsN - 1)) + 1
  local e = self.buckets[i]
  while e ~= nil do if e:match(hash, key) then e.value = value; return end e = e.next end
  self.buckets[i] = DictEntry.new(hash, key, value, self.buckets[i])
  self.count = self.count + 1
  if self.count > self.bucketsN then self:resize() end
end
function Dictionary:resize()
  local old, oldN = self.buckets, self.bucketsN
  self.buckets = {}; self.bucketsN = oldN * 2
  for i = 1, oldN do
    local e = old[i]
    while e ~= nil do
      local nxt = e.next; local j = (e.hash & (self.bucketsN - 1)) + 1
      e.next = self.buckets[j]; self.buckets[j] = e; e = nxt
    end
  end
end
function Dictionary:removeAll() self.buckets = {}; self.count = 0 end
function Dictionary:keys()
  local keys = Vector.new(self.count)
  for i = 1, self.bucketsN do local e = self.buckets[i]; while e ~= nil do keys:append(e.key); e = e.next end end
  return keys
end
function Dictionary:values()
  local values = Vector.new(self.count)
  for i = 1, self.bucketsN do local e = self.buckets[i]; while e ~= nil do values:append(e.value); e = e.next end end
  return values
end

local Random = class()
function Random:init() self.seed = 74755 end
function Random:next() self.seed = ((self.seed * 1309) + 13849) & 65535; return self.seed end

return {class = class, Vector = Vector, Set = Set, Dictionary = Dictionary, Random = Random}
