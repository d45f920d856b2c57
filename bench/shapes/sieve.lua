-- Array reads and writes by index in tight loops: the primes below 5000 by the sieve of Eratosthenes
-- over an array of booleans filled with true.
local function sieve(flags, size)
  local primeCount = 0
  for i = 2, size do
    if flags[i - 1 + 1] then
      primeCount = primeCount + 1
      local k = i + i
      while k <= size do flags[k - 1 + 1] = false; k = k + i end
    end
  end
  return primeCount
end

local function sieveBenchmark()
  local flags = {}
  for i = 0, 4999 do flags[i + 1] = true end
  return sieve(flags, 5000)
end

local total = 0
for r = 1, 400 do total = total + sieveBenchmark() end
print(total)
