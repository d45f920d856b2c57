-- Float loops with block-local variables (a Mandelbrot set's escape counts).
local function mandel(size)
  local sum = 0
  for y = 0, size - 1 do
    local ci = (2.0 * y / size) - 1.0
    for x = 0, size - 1 do
      local cr = (2.0 * x / size) - 1.5
      local zr = 0.0
      local zi = 0.0
      local escape = 0
      for i = 0, 49 do
        local zr2 = zr * zr
        local zi2 = zi * zi
        if zr2 + zi2 > 4.0 then escape = i; break end
        local t = zr2 - zi2 + cr
        zi = 2.0 * zr * zi + ci
        zr = t
      end
      sum = sum + escape
    end
  end
  return sum
end
print(mandel(250))
