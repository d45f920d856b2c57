-- Array and string lengths read in loop conditions and bodies.
local function sumTo(a) local s = 0 local i = 0 while i < #a do s = s + a[i + 1]; i = i + 1 end return s end
local function lastChars(words)
  local n = 0
  local i = 0
  while i < #words do local w = words[i + 1]; n = n + #w + #words; i = i + 1 end
  return n
end
local a = {}
for i = 0, 999 do a[#a + 1] = i end
local words = {"a", "bb", "ccc", "dddd", "eeeee"}
local total = 0
for r = 1, 3000 do total = (total + sumTo(a) + lastChars(words)) % 1000003 end
print(total)
