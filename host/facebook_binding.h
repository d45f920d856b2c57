#pragma once
// The script class Facebook, registered in the global namespace by the net
// module group.
class NetModule;

void registerFacebookClass(NetModule& group);
