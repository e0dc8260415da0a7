// The modelling server's hot spot, the tool handle under the cursor, taken from a pick's hit.
#pragma once

class kglHitRecord;
class kglModelingServer;

// The server's hot spot becomes the names of the tool handle hit (its node, parameter, item and
// further names); null or any other hit clears it. Nothing for a server without a hot spot.
void kglHotSpotFromHit(kglModelingServer* server, const kglHitRecord* hit);
