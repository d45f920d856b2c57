-- A recursive-descent JSON parser stepping through a few KB of text one character at a time (current
-- character field, string.sub, captured strings built with ..), making small value objects; objects keep
-- their names and values in Vectors and look names up through a hash index table of their own.
local C = dofile("bench/shapes/lib/collections.lua")
local Vector = C.Vector

local JsonValue = C.class()
function JsonValue:init() end
function JsonValue:isObject() return false end
function JsonValue:isArray() return false end
function JsonValue:isNumber() return false end
function JsonValue:isString() return false end
function JsonValue:isLiteral() return false end

local JsonLiteral = C.class(JsonValue)
function JsonLiteral:init(value)
  self.value = value
  self.isNullValue = value == "null"
  self.isTrueValue = value == "true"
  self.isFalseValue = value == "false"
end
function JsonLiteral:isLiteral() return true end
function JsonLiteral:isNull() return self.isNullValue end
function JsonLiteral:isTrue() return self.isTrueValue end
function JsonLiteral:isFalse() return self.isFalseValue end
local JSON_NULL = JsonLiteral.new("null")
local JSON_TRUE = JsonLiteral.new("true")
local JSON_FALSE = JsonLiteral.new("false")

local JsonNumber = C.class(JsonValue)
function JsonNumber:init(text) self.text = text end
function JsonNumber:isNumber() return true end

local JsonString = C.class(JsonValue)
function JsonString:init(text) self.text = text end
function JsonString:isString() return true end

local JsonArray = C.class(JsonValue)
function JsonArray:init() self.values = Vector.new() end
function JsonArray:add(value) self.values:append(value) end
function JsonArray:size() return self.values:size() end
function JsonArray:at(index) return self.values:at(index) end
function JsonArray:isArray() return true end

-- Maps a name to its position (plus one) in a byte-sized slot chosen by the name's hash; 0 is no entry.
local HashIndexTable = C.class()
function HashIndexTable:init() self.hashTable = {}; for i = 1, 32 do self.hashTable[i] = 0 end end
function HashIndexTable:add(name, index)
  local slot = self:hashSlotFor(name)
  if index < 255 then self.hashTable[slot + 1] = (index + 1) & 255
  else self.hashTable[slot + 1] = 0 end
end
function HashIndexTable:at(name) return (self.hashTable[self:hashSlotFor(name) + 1] & 255) - 1 end
function HashIndexTable:hashSlotFor(name) return self:stringHash(name) & (#self.hashTable - 1) end
function HashIndexTable:stringHash(s)
  local h = 0
  for i = 1, #s do h = (h * 31 + string.byte(s, i)) & 1073741823 end
  return h
end

local JsonObject = C.class(JsonValue)
function JsonObject:init() self.names = Vector.new(); self.values = Vector.new(); self.table = HashIndexTable.new() end
function JsonObject:add(name, value)
  self.table:add(name, self.names:size())
  self.names:append(name)
  self.values:append(value)
end
function JsonObject:at(name)
  local index = self:indexOf(name)
  if index == -1 then return nil end
  return self.values:at(index)
end
function JsonObject:indexOf(name)
  local index = self.table:at(name)
  if index ~= -1 and name == self.names:at(index) then return index end
  -- a slot shared by two names: search from the end, as the last added name wins
  for i = self.names:size() - 1, 0, -1 do if name == self.names:at(i) then return i end end
  return -1
end
function JsonObject:size() return self.names:size() end
function JsonObject:isObject() return true end

local Parser = C.class()
function Parser:init(input)
  self.input = input; self.index = -1; self.line = 1; self.column = 0
  self.current = nil; self.captureBuffer = ""; self.captureStart = -1
end
function Parser:parse()
  self:read()
  self:skipWhiteSpace()
  local result = self:readAny()
  self:skipWhiteSpace()
  if not self:isEndOfText() then error(self:error("Unexpected character")) end
  return result
end
function Parser:readAny()
  local c = self.current
  if c == "n" then return self:readNull() end
  if c == "t" then return self:readTrue() end
  if c == "f" then return self:readFalse() end
  if c == "\"" then return self:readString() end
  if c == "[" then return self:readArray() end
  if c == "{" then return self:readObject() end
  if c == "-" or self:isDigit() then return self:readNumber() end
  error(self:expected("value"))
end
function Parser:readArray() self:read(); return self:readElements(JsonArray.new(), "]") end
function Parser:readObject() self:read(); return self:readElements(JsonObject.new(), "}") end
-- The elements of an array or the members of an object, up to the closing character.
function Parser:readElements(container, close)
  self:skipWhiteSpace()
  if self:readChar(close) then return container end
  repeat
    self:skipWhiteSpace()
    if close == "}" then self:readMember(container)
    else container:add(self:readAny()) end
    self:skipWhiteSpace()
  until not self:readChar(",")
  if not self:readChar(close) then error(self:expected("',' or '" .. close .. "'")) end
  return container
end
function Parser:readMember(object)
  local name = self:readName()
  self:skipWhiteSpace()
  if not self:readChar(":") then error(self:expected("':'")) end
  self:skipWhiteSpace()
  object:add(name, self:readAny())
end
function Parser:readName()
  if self.current ~= "\"" then error(self:expected("name")) end
  return self:readStringInternal()
end
function Parser:readNull()
  self:read()
  self:readRequiredChar("u"); self:readRequiredChar("l"); self:readRequiredChar("l")
  return JSON_NULL
end
function Parser:readTrue()
  self:read()
  self:readRequiredChar("r"); self:readRequiredChar("u"); self:readRequiredChar("e")
  return JSON_TRUE
end
function Parser:readFalse()
  self:read()
  self:readRequiredChar("a"); self:readRequiredChar("l"); self:readRequiredChar("s"); self:readRequiredChar("e")
  return JSON_FALSE
end
function Parser:readRequiredChar(ch) if not self:readChar(ch) then error(self:expected("'" .. ch .. "'")) end end
function Parser:readString() return JsonString.new(self:readStringInternal()) end
function Parser:readStringInternal()
  self:read()
  self:startCapture()
  while self.current ~= "\"" do
    if self.current == "\\" then
      self:pauseCapture()
      self:readEscape()
      self:startCapture()
    elseif self.current == nil or self.current < " " then
      error(self:expected("valid string character"))
    else
      self:read()
    end
  end
  local string = self:endCapture()
  self:read()
  return string
end
function Parser:readEscape()
  self:read()
  local c = self.current
  if c == "\"" or c == "/" or c == "\\" then self.captureBuffer = self.captureBuffer .. c
  elseif c == "b" then self.captureBuffer = self.captureBuffer .. "\b"
  elseif c == "f" then self.captureBuffer = self.captureBuffer .. "\f"
  elseif c == "n" then self.captureBuffer = self.captureBuffer .. "\n"
  elseif c == "r" then self.captureBuffer = self.captureBuffer .. "\r"
  elseif c == "t" then self.captureBuffer = self.captureBuffer .. "\t"
  elseif c == "u" then
    local code = 0
    for i = 0, 3 do
      self:read()
      if not self:isHexDigit() then error(self:expected("hexadecimal digit")) end
      code = code * 16 + self:hexValue()
    end
    self.captureBuffer = self.captureBuffer .. utf8.char(code)
  else error(self:expected("valid escape sequence")) end
  self:read()
end
function Parser:readNumber()
  self:startCapture()
  self:readChar("-")
  local firstDigit = self.current
  if not self:readDigit() then error(self:expected("digit")) end
  if firstDigit ~= "0" then while self:readDigit() do end end
  self:readFraction()
  self:readExponent()
  return JsonNumber.new(self:endCapture())
end
function Parser:readFraction()
  if not self:readChar(".") then return false end
  if not self:readDigit() then error(self:expected("digit")) end
  while self:readDigit() do end
  return true
end
function Parser:readExponent()
  if not self:readChar("e") and not self:readChar("E") then return false end
  if not self:readChar("+") then self:readChar("-") end
  if not self:readDigit() then error(self:expected("digit")) end
  while self:readDigit() do end
  return true
end
function Parser:readChar(ch)
  if self.current ~= ch then return false end
  self:read()
  return true
end
function Parser:readDigit()
  if not self:isDigit() then return false end
  self:read()
  return true
end
function Parser:skipWhiteSpace() while self:isWhiteSpace() do self:read() end end
function Parser:read()
  if self.current == "\n" then self.line = self.line + 1; self.column = 0 end
  self.index = self.index + 1
  self.column = self.column + 1
  if self.index < #self.input then self.current = string.sub(self.input, self.index + 1, self.index + 1)
  else self.current = nil end
end
function Parser:startCapture() self.captureStart = self.index end
function Parser:pauseCapture()
  self.captureBuffer = self.captureBuffer .. string.sub(self.input, self.captureStart + 1, self.index)
  self.captureStart = -1
end
function Parser:endCapture()
  local captured = self.captureBuffer .. string.sub(self.input, self.captureStart + 1, self.index)
  self.captureBuffer = ""
  self.captureStart = -1
  return captured
end
function Parser:isWhiteSpace()
  local c = self.current
  return c == " " or c == "\t" or c == "\n" or c == "\r"
end
function Parser:isDigit()
  local c = self.current
  return c == "0" or c == "1" or c == "2" or c == "3" or c == "4" or c == "5" or c == "6" or c == "7" or c == "8" or c == "9"
end
function Parser:isHexDigit()
  local c = self.current
  return self:isDigit() or c == "a" or c == "b" or c == "c" or c == "d" or c == "e" or c == "f" or
         c == "A" or c == "B" or c == "C" or c == "D" or c == "E" or c == "F"
end
function Parser:hexValue()
  local code = string.byte(self.current, 1)
  if self:isDigit() then return code - 48 end
  return (code | 32) - 87
end
function Parser:isEndOfText() return self.current == nil end
function Parser:expected(what)
  if self:isEndOfText() then return self:error("Unexpected end of input") end
  return self:error("Expected " .. what)
end
function Parser:error(message) return message .. " at " .. self.line .. ":" .. self.column end

-- Walks a parsed value: counts objects, arrays and leaf values, adds up string lengths, and looks every
-- name of every object up again through its hash index table.
local Counter = C.class()
function Counter:init() self.objects = 0; self.arrays = 0; self.values = 0; self.chars = 0; self.found = 0 end
function Counter:visit(value)
  if value:isObject() then
    self.objects = self.objects + 1
    local self = self
    value.names:forEach(function(name)
      self.chars = self.chars + #name
      local v = value:at(name)
      if v ~= nil then self.found = self.found + 1 end
      self:visit(v)
    end)
  elseif value:isArray() then
    self.arrays = self.arrays + 1
    local self = self
    value.values:forEach(function(v) self:visit(v) end)
  else
    self.values = self.values + 1
    if value:isString() then self.chars = self.chars + #value.text end
  end
end

local JSON_TEXT = [==[
{
 "meta": {
  "version": 3,
  "generated": "2026-12-16T14:00:00Z",
  "page": {
   "index": 0,
   "size": 6,
   "total": 6
  },
  "empty": {},
  "none": [],
  "flags": [
   true,
   false,
   null
  ],
  "pi": 3.14159,
  "big": 6.02E+23,
  "tiny": -1.5e-08
 },
 "users": [
  {
   "id": 1000,
   "name": "Ada Brook",
   "email": "ada@example.org",
   "active": false,
   "score": -1.749,
   "ratio": 1.5100e-04,
   "manager": 1000,
   "address": {
    "street": "10 Harbour Road\nUnit 2",
    "city": "Lisbon",
    "zip": "00077",
    "geo": [
     27.1682,
     -153.9229
    ]
   },
   "tags": [
    "web"
   ],
   "orders": [
    {
     "sku": "SKU-1542",
     "qty": 6,
     "price": 116.97,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t0"
    }
   ],
   "history": [
    [
     58,
     3
    ],
    [
     13,
     -5
    ]
   ],
   "bio": "Likes \"quotes\", slashes \/ and tabs\there."
  },
  {
   "id": 1037,
   "name": "Ben \"Bear\" Ortiz",
   "email": "ben@example.org",
   "active": true,
   "score": -37.194,
   "ratio": 4.1820e+04,
   "manager": null,
   "address": {
    "street": "11 Harbour Road\nUnit 3",
    "city": "Oslo",
    "zip": "01311",
    "geo": [
     -46.6807,
     18.377
    ]
   },
   "tags": [
    "new",
    "web"
   ],
   "orders": [
    {
     "sku": "SKU-2028",
     "qty": 4,
     "price": 126.49,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t0"
    },
    {
     "sku": "SKU-9551",
     "qty": 1,
     "price": 115.84,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t1"
    }
   ],
   "history": [
    [
     25,
     -5
    ],
    [
     14,
     -5
    ]
   ],
   "bio": "Likes \"quotes\", slashes \/ and tabs\there."
  },
  {
   "id": 1074,
   "name": "Cleo Park",
   "email": "cleo@example.org",
   "active": true,
   "score": 32.943,
   "ratio": 1.3300e-04,
   "manager": 1000,
   "address": {
    "street": "12 Harbour Road\nUnit 4",
    "city": "Quito",
    "zip": "02545",
    "geo": [
     -14.555,
     14.6469
    ]
   },
   "tags": [
    "web",
    "returning",
    "vip"
   ],
   "orders": [
    {
     "sku": "SKU-1688",
     "qty": 4,
     "price": 75.11,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t0"
    },
    {
     "sku": "SKU-8974",
     "qty": 2,
     "price": 113.31,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t1"
    },
    {
     "sku": "SKU-3374",
     "qty": 8,
     "price": 136.4,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t2"
    }
   ],
   "history": [
    [
     27,
     0
    ],
    [
     29,
     4
    ]
   ],
   "bio": "Likes \"quotes\", slashes \/ and tabs\there."
  },
  {
   "id": 1111,
   "name": "Dan Wu",
   "email": "dan@example.org",
   "active": false,
   "score": 87.593,
   "ratio": 3.6160e+04,
   "manager": null,
   "address": {
    "street": "13 Harbour Road\nUnit 5",
    "city": "Perth",
    "zip": "03779",
    "geo": [
     -45.2832,
     -115.284
    ]
   },
   "tags": [
    "vip"
   ],
   "orders": [
    {
     "sku": "SKU-1341",
     "qty": 5,
     "price": 105.51,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t0"
    }
   ],
   "history": [
    [
     56,
     0
    ],
    [
     46,
     2
    ]
   ],
   "bio": "Likes \"quotes\", slashes \/ and tabs\there."
  },
  {
   "id": 1148,
   "name": "Eve Malone",
   "email": "eve@example.org",
   "active": true,
   "score": -7.097,
   "ratio": 9.8000e-04,
   "manager": 1000,
   "address": {
    "street": "14 Harbour Road\nUnit 6",
    "city": "Dakar",
    "zip": "05013",
    "geo": [
     -68.7482,
     -29.4758
    ]
   },
   "tags": [
    "returning",
    "vip"
   ],
   "orders": [
    {
     "sku": "SKU-8011",
     "qty": 7,
     "price": 8.8,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t0"
    },
    {
     "sku": "SKU-1271",
     "qty": 9,
     "price": 115.03,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t1"
    }
   ],
   "history": [
    [
     56,
     0
    ],
    [
     21,
     0
    ]
   ],
   "bio": "Likes \"quotes\", slashes \/ and tabs\there."
  },
  {
   "id": 1185,
   "name": "Finn O'Hara",
   "email": "finn@example.org",
   "active": true,
   "score": 38.561,
   "ratio": 5.7990e+04,
   "manager": null,
   "address": {
    "street": "15 Harbour Road\nUnit 7",
    "city": "Lisbon",
    "zip": "06247",
    "geo": [
     -7.883,
     122.3884
    ]
   },
   "tags": [
    "returning",
    "mobile",
    "new"
   ],
   "orders": [
    {
     "sku": "SKU-0994",
     "qty": 5,
     "price": 129.78,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t0"
    },
    {
     "sku": "SKU-7301",
     "qty": 5,
     "price": 143.61,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t1"
    },
    {
     "sku": "SKU-5685",
     "qty": 1,
     "price": 188.19,
     "note": "path C:\\tmp\\x \u0026 \u003cb\u003e\t2"
    }
   ],
   "history": [
    [
     22,
     -3
    ],
    [
     39,
     -4
    ]
   ],
   "bio": "Likes \"quotes\", slashes \/ and tabs\there."
  }
 ]
}
]==]
local result = nil
for n = 0, 59 do result = Parser.new(JSON_TEXT):parse() end
local counter = Counter.new()
counter:visit(result)
io.write("objects " .. counter.objects .. " arrays " .. counter.arrays .. " values " .. counter.values ..
  " chars " .. counter.chars .. " found " .. counter.found .. "\n")
