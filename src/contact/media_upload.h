// Resumable uploads of a photo or a voice clip to the service. The file is
// announced by its MD5 digest and size; the service either has it already
// or answers the offset to continue from, and each chunk (at most 51200
// bytes) is posted signed with the upload id, offset and length in the
// query. The service decides every next offset, so a try that broke off is
// resumed by calling again. Synchronous on the calling thread.
#ifndef WUZO_CONTACT_MEDIA_UPLOAD_H_
#define WUZO_CONTACT_MEDIA_UPLOAD_H_

#include <cstdint>
#include <string>
#include <vector>

// The largest chunk one request carries.
const size_t kUploadChunkSize = 51200;

// Uploads `bytes` as a photo of `category` ("photo/bp_upload.json"). On
// success `server_id` and `url` hold the service's id and address of the
// file. False for a null out-parameter, empty data, a failed request, a
// status other than 200, a reply without the expected fields, or an offset
// the service names outside the data.
bool UploadPhoto(const std::vector<uint8_t>& bytes, int category, int64_t* server_id,
                 std::u16string* url);
// The same for a voice clip ("file/bp_upload.json", type 1).
bool UploadAudio(const std::vector<uint8_t>& bytes, int64_t* server_id, std::u16string* url);

#endif  // WUZO_CONTACT_MEDIA_UPLOAD_H_
