-- Loop recognition in a control-flow graph: Havlak's algorithm (DFS numbering, union-find with path compression, reducible and irreducible loops) over a generated graph of nested loops and diamonds.
local C = dofile("bench/shapes/lib/collections.lua")
local class, Vector, Set, Dictionary = C.class, C.Vector, C.Set, C.Dictionary

local BasicBlock = class()
function BasicBlock:init(name) self.inEdges = Vector.new(2); self.outEdges = Vector.new(2); self.name = name end
function BasicBlock:getNumPred() return self.inEdges:size() end
function BasicBlock:addOutEdge(to) self.outEdges:append(to) end
function BasicBlock:addInEdge(from) self.inEdges:append(from) end
function BasicBlock:customHash() return self.name end

local BasicBlockEdge = class()
function BasicBlockEdge:init(cfg, fromName, toName)
  self.from = cfg:createNode(fromName)
  self.to = cfg:createNode(toName)
  self.from:addOutEdge(self.to)
  self.to:addInEdge(self.from)
  cfg:addEdge(self)
end

local ControlFlowGraph = class()
function ControlFlowGraph:init() self.basicBlockMap = Vector.new(); self.startNode = nil; self.edgeList = Vector.new() end
function ControlFlowGraph:createNode(name)
  local node
  if self.basicBlockMap:at(name) ~= nil then
    node = self.basicBlockMap:at(name)
  else
    node = BasicBlock.new(name)
    self.basicBlockMap:atPut(name, node)
  end
  if self:getNumNodes() == 1 then self.startNode = node end
  return node
end
function ControlFlowGraph:addEdge(edge) self.edgeList:append(edge) end
function ControlFlowGraph:getNumNodes() return self.basicBlockMap:size() end
function ControlFlowGraph:getStartBasicBlock() return self.startNode end
function ControlFlowGraph:getBasicBlocks() return self.basicBlockMap end

local SimpleLoop = class()
function SimpleLoop:init(bb, isReducible)
  self.isReducible = isReducible
  self.parent = nil
  self.isRoot = false
  self.nestingLevel = 0
  self.depthLevel = 0
  self.counter = 0
  self.basicBlocks = Set.new()
  self.children = Set.new()
  if bb ~= nil then self.basicBlocks:add(bb) end
  self.header = bb
end
function SimpleLoop:addNode(bb) self.basicBlocks:add(bb) end
function SimpleLoop:addChildLoop(loop) self.children:add(loop) end
function SimpleLoop:setParent(parent) self.parent = parent; self.parent:addChildLoop(self) end
function SimpleLoop:setIsRoot() self.isRoot = true end
function SimpleLoop:setNestingLevel(level)
  self.nestingLevel = level
  if level == 0 then self:setIsRoot() end
end

local LoopStructureGraph = class()
function LoopStructureGraph:init()
  self.loopCounter = 0
  self.loops = Vector.new()
  self.root = SimpleLoop.new(nil, true)
  self.root:setNestingLevel(0)
  self.root.counter = self.loopCounter
  self.loopCounter = self.loopCounter + 1
  self.loops:append(self.root)
end
function LoopStructureGraph:createNewLoop(bb, isReducible)
  local loop = SimpleLoop.new(bb, isReducible)
  loop.counter = self.loopCounter
  self.loopCounter = self.loopCounter + 1
  self.loops:append(loop)
  return loop
end
function LoopStructureGraph:calculateNestingLevel()
  self.loops:forEach(function(liter)
    if not liter.isRoot then
      if liter.parent == nil then liter:setParent(self.root) end
    end
  end)
  self:calculateNestingLevelRec(self.root, 0)
end
function LoopStructureGraph:calculateNestingLevelRec(loop, depth)
  loop.depthLevel = depth
  loop.children:forEach(function(liter)
    self:calculateNestingLevelRec(liter, depth + 1)
    local level = 1 + liter.nestingLevel
    loop:setNestingLevel(loop.nestingLevel > level and loop.nestingLevel or level)
  end)
end
function LoopStructureGraph:numLoops() return self.loops:size() end
-- The check figure: every loop's nesting and depth levels and its size, weighted by its number.
function LoopStructureGraph:checksum()
  local sum = 0
  self.loops:forEach(function(loop)
    sum = (sum + loop.counter % 7 * (loop.nestingLevel * 31 + loop.depthLevel) + loop.basicBlocks:size()) % 1000000007
  end)
  return sum
end

local UnionFindNode = class()
function UnionFindNode:init() self.parent = nil; self.bb = nil; self.loop = nil; self.dfsNumber = 0 end
function UnionFindNode:initNode(bb, dfsNumber) self.parent = self; self.bb = bb; self.dfsNumber = dfsNumber; self.loop = nil end
function UnionFindNode:findSet()
  local nodeList = Vector.new()
  local node = self
  while node ~= node.parent do
    if node.parent ~= node.parent.parent then nodeList:append(node) end
    node = node.parent
  end
  -- path compression: every node on the way now points at the first parent
  local parent = self.parent
  nodeList:forEach(function(iter) iter:union(parent) end)
  return node
end
function UnionFindNode:union(basicBlock) self.parent = basicBlock end

local UNVISITED = 2147483647
local MAXNONBACKPREDS = 32 * 1024
local BB_NONHEADER = 1
local BB_REDUCIBLE = 2
local BB_SELF = 3
local BB_IRREDUCIBLE = 4
local BB_DEAD = 5

-- The per-node arrays are indexed by DFS number + 1.
local HavlakLoopFinder = class()
function HavlakLoopFinder:init(cfg, lsg)
  self.cfg = cfg
  self.lsg = lsg
  self.nonBackPreds = Vector.new()
  self.backPreds = Vector.new()
  self.number = Dictionary.new()
  self.maxSize = 0
  self.header = nil
  self.type = nil
  self.last = nil
  self.nodes = nil
end
-- w is an ancestor of v in the DFS tree when v's number lies within w's subtree.
function HavlakLoopFinder:isAncestor(w, v) return w <= v and v <= self.last[w + 1] end
function HavlakLoopFinder:doDFS(currentNode, current)
  self.nodes[current + 1]:initNode(currentNode, current)
  self.number:atPut(currentNode, current)
  local lastId = current
  local outerBlocks = currentNode.outEdges
  outerBlocks:forEach(function(target)
    if self.number:at(target) == UNVISITED then lastId = self:doDFS(target, lastId + 1) end
  end)
  self.last[self.number:at(currentNode) + 1] = lastId
  return lastId
end
function HavlakLoopFinder:initAllNodes()
  self.cfg:getBasicBlocks():forEach(function(bb) self.number:atPut(bb, UNVISITED) end)
  self:doDFS(self.cfg:getStartBasicBlock(), 0)
end
function HavlakLoopFinder:identifyEdges(size)
  for w = 0, size - 1 do
    self.header[w + 1] = 0
    self.type[w + 1] = BB_NONHEADER
    local nodeW = self.nodes[w + 1].bb
    if nodeW == nil then self.type[w + 1] = BB_DEAD
    else self:processEdges(nodeW, w) end
  end
end
function HavlakLoopFinder:processEdges(nodeW, w)
  if nodeW:getNumPred() > 0 then
    nodeW.inEdges:forEach(function(nodeV)
      local v = self.number:at(nodeV)
      if v ~= UNVISITED then
        if self:isAncestor(w, v) then self.backPreds:at(w):append(v)
        else self.nonBackPreds:at(w):add(v) end
      end
    end)
  end
end
function HavlakLoopFinder:findLoops()
  if self.cfg:getStartBasicBlock() == nil then return end
  local size = self.cfg:getNumNodes()
  self.nonBackPreds:removeAll()
  self.backPreds:removeAll()
  self.number:removeAll()
  if size > self.maxSize then
    self.header = {}
    self.type = {}
    self.last = {}
    self.nodes = {}
    self.maxSize = size
  end
  for i = 0, size - 1 do
    self.nonBackPreds:append(Set.new())
    self.backPreds:append(Vector.new())
    self.nodes[i + 1] = UnionFindNode.new()
  end
  self:initAllNodes()
  self:identifyEdges(size)
  self.header[1] = 0
  for w = size - 1, 0, -1 do
    local nodePool = Vector.new()
    local nodeW = self.nodes[w + 1].bb
    if nodeW ~= nil then
      self:stepD(w, nodePool)
      local workList = Vector.new()
      nodePool:forEach(function(niter) workList:append(niter) end)
      if nodePool:size() ~= 0 then self.type[w + 1] = BB_REDUCIBLE end
      while not workList:isEmpty() do
        local x = workList:removeFirst()
        local nonBackSize = self.nonBackPreds:at(x.dfsNumber):size()
        if nonBackSize > MAXNONBACKPREDS then return end
        self:stepEProcessNonBackPreds(w, nodePool, workList, x)
      end
      if nodePool:size() > 0 or self.type[w + 1] == BB_SELF then
        local loop = self.lsg:createNewLoop(nodeW, self.type[w + 1] ~= BB_IRREDUCIBLE)
        self:setLoopAttributes(w, nodePool, loop)
      end
    end
  end
end
function HavlakLoopFinder:stepEProcessNonBackPreds(w, nodePool, workList, x)
  self.nonBackPreds:at(x.dfsNumber):forEach(function(iter)
    local y = self.nodes[iter + 1]
    local ydash = y:findSet()
    if not self:isAncestor(w, ydash.dfsNumber) then
      self.type[w + 1] = BB_IRREDUCIBLE
      self.nonBackPreds:at(w):add(ydash.dfsNumber)
    else
      if ydash.dfsNumber ~= w then
        if not nodePool:hasSome(function(e) return e == ydash end) then
          workList:append(ydash)
          nodePool:append(ydash)
        end
      end
    end
  end)
end
function HavlakLoopFinder:setLoopAttributes(w, nodePool, loop)
  self.nodes[w + 1].loop = loop
  nodePool:forEach(function(node)
    self.header[node.dfsNumber + 1] = w
    node:union(self.nodes[w + 1])
    if node.loop ~= nil then node.loop:setParent(loop)
    else loop:addNode(node.bb) end
  end)
end
function HavlakLoopFinder:stepD(w, nodePool)
  self.backPreds:at(w):forEach(function(v)
    if v ~= w then nodePool:append(self.nodes[v + 1]:findSet())
    else self.type[w + 1] = BB_SELF end
  end)
end

local LoopTesterApp = class()
function LoopTesterApp:init()
  self.cfg = ControlFlowGraph.new()
  self.lsg = LoopStructureGraph.new()
  self.cfg:createNode(0)
end
function LoopTesterApp:buildDiamond(start)
  local bb0 = start
  BasicBlockEdge.new(self.cfg, bb0, bb0 + 1)
  BasicBlockEdge.new(self.cfg, bb0, bb0 + 2)
  BasicBlockEdge.new(self.cfg, bb0 + 1, bb0 + 3)
  BasicBlockEdge.new(self.cfg, bb0 + 2, bb0 + 3)
  return bb0 + 3
end
function LoopTesterApp:buildConnect(start, finish) BasicBlockEdge.new(self.cfg, start, finish) end
function LoopTesterApp:buildStraight(start, n)
  for i = 0, n - 1 do self:buildConnect(start + i, start + i + 1) end
  return start + n
end
function LoopTesterApp:buildBaseLoop(from)
  local header = self:buildStraight(from, 1)
  local diamond1 = self:buildDiamond(header)
  local d11 = self:buildStraight(diamond1, 1)
  local diamond2 = self:buildDiamond(d11)
  local footer = self:buildStraight(diamond2, 1)
  self:buildConnect(diamond2, d11)
  self:buildConnect(diamond1, header)
  self:buildConnect(footer, from)
  footer = self:buildStraight(footer, 1)
  return footer
end
function LoopTesterApp:constructSimpleCFG()
  self.cfg:createNode(0)
  self:buildBaseLoop(0)
  self.cfg:createNode(1)
  BasicBlockEdge.new(self.cfg, 0, 2)
end
function LoopTesterApp:addDummyLoops(numDummyLoops)
  for dummyloop = 0, numDummyLoops - 1 do self:findLoops(self.lsg) end
end
function LoopTesterApp:constructCFG(parLoops, pparLoops, ppparLoops)
  local n = 2
  for parlooptrees = 0, parLoops - 1 do
    self.cfg:createNode(n + 1)
    self:buildConnect(2, n + 1)
    n = n + 1
    for i = 0, pparLoops - 1 do
      local top = n
      n = self:buildStraight(n, 1)
      for j = 0, ppparLoops - 1 do n = self:buildBaseLoop(n) end
      local bottom = self:buildStraight(n, 1)
      self:buildConnect(n, top)
      n = bottom
    end
    self:buildConnect(n, 1)
  end
end
function LoopTesterApp:findLoops(loopStructure)
  local finder = HavlakLoopFinder.new(self.cfg, loopStructure)
  finder:findLoops()
end
function LoopTesterApp:main(numDummyLoops, findLoopIterations, parLoops, pparLoops, ppparLoops)
  self:constructSimpleCFG()
  self:addDummyLoops(numDummyLoops)
  self:constructCFG(parLoops, pparLoops, ppparLoops)
  self:findLoops(self.lsg)
  for i = 0, findLoopIterations - 1 do self:findLoops(LoopStructureGraph.new()) end
  self.lsg:calculateNestingLevel()
  return {self.lsg:numLoops(), self.cfg:getNumNodes(), self.lsg:checksum()}
end

local loops = 0; local nodes = 0; local check = 0
for run = 0, 1 do
  local result = LoopTesterApp.new():main(20, 3, 8, 6, 4)
  loops = loops + result[1]; nodes = nodes + result[2]; check = (check * 31 + result[3]) % 1000003
end
print(loops .. " " .. nodes .. " " .. check)
