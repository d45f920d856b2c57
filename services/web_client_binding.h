#pragma once
// The script class WebClient, registered in the global namespace by the net
// module group.
class NetModule;

void registerWebClientClass(NetModule& group);
