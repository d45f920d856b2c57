-- Small objects with several fields read in loops (planets pulling on each other).
local Body = {} Body.__index = Body
function Body.new(x, y, z, vx, vy, vz, mass)
  return setmetatable({x = x, y = y, z = z, vx = vx, vy = vy, vz = vz, mass = mass}, Body)
end
local function advance(bodies, dt)
  for i = 1, #bodies do
    local bi = bodies[i]
    for j = i + 1, #bodies do
      local bj = bodies[j]
      local dx = bi.x - bj.x
      local dy = bi.y - bj.y
      local dz = bi.z - bj.z
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * math.sqrt(d2))
      local bm = bj.mass * mag
      bi.vx = bi.vx - dx * bm; bi.vy = bi.vy - dy * bm; bi.vz = bi.vz - dz * bm
      bm = bi.mass * mag
      bj.vx = bj.vx + dx * bm; bj.vy = bj.vy + dy * bm; bj.vz = bj.vz + dz * bm
    end
  end
  for k = 1, #bodies do
    local b = bodies[k]
    b.x = b.x + dt * b.vx; b.y = b.y + dt * b.vy; b.z = b.z + dt * b.vz
  end
end
local function energy(bodies)
  local e = 0.0
  for i = 1, #bodies do
    local b = bodies[i]
    e = e + 0.5 * b.mass * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz)
    for j = i + 1, #bodies do
      local o = bodies[j]
      local dx = b.x - o.x local dy = b.y - o.y local dz = b.z - o.z
      e = e - b.mass * o.mass / math.sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end
local bodies = {Body.new(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 39.47),
                Body.new(4.84, -1.16, -0.10, 0.60, 2.81, -0.02, 0.037),
                Body.new(8.34, 4.12, -0.40, -1.01, 1.82, 0.008, 0.011),
                Body.new(12.89, -15.11, -0.22, 1.08, 0.86, -0.01, 0.0017),
                Body.new(15.37, -25.91, 0.17, 0.97, 0.59, -0.03, 0.002)}
for n = 1, 100000 do advance(bodies, 0.01) end
print(math.floor(energy(bodies) * 1000000 + 0.5))
