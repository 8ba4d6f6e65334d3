/*
 * Lists the audio streams by input number in ascending order; the list is empty without sound.
 */
#include "session/sound_streams.h"

#include "media/avi/riff_ids.h"

std::vector<unsigned> SoundStreams(const AviContents& contents) {
  std::vector<unsigned> sound;
  for (unsigned stream = 0; stream < contents.streams.size(); ++stream) {
    if (contents.streams[stream].header.fccType == kAudioStreamType) sound.push_back(stream);
  }
  return sound;
}
