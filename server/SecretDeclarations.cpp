// Which secret each operation checks: every operation that compares a stored
// secret names it here, and makes the comparison through that secret's one
// count (GuessLimiter::check), so its waits and lock hold on every service.
// Kept in one table beside the chain-scope declarations, so that every door
// to a secret is read in one place; a test walking the server's operations
// fails for one that compares a secret undeclared or uncounted.
#include "ClientAccessStore.h"
#include "GuessLimiter.h"
#include "SMSServiceStore.h"

namespace quellix {
namespace {
namespace file_SecretDeclarations {

using D = GuessLimiter::Declaration;
using K = GuessLimiter::Kind;

const D login("WSBasic", "Login3", {K::WebAccount});

const D cardPassword("WSMemberCard", "CheckMemberCardPW", {K::CardPassword});
const D safeKey("WSMemberCard", "CheckMemberCardSafeKey", {K::CardSafeKey});

const D protectCheck(ClientAccessStore::Service, "CheckOnlineProtectPassword", {K::ProtectPassword});
const D protectChange(ClientAccessStore::Service, "UpdateOnlineProtectPassword", {K::ProtectPassword});
const D protectInfo(ClientAccessStore::Service, "GetOnlineProtectInfo", {K::ProtectPassword});
const D cloudUpload(ClientAccessStore::Service, "RequestUploadFileToBaiduCloudStorage", {K::ProtectPassword});
const D cloudComplete(ClientAccessStore::Service, "BaiduCloudStorageCompleteNotify", {K::ProtectPassword});
const D cloudDownload(ClientAccessStore::Service, "RequestDownloadFileFromBaiduCloudStorage", {K::ProtectPassword});
const D cloudList(ClientAccessStore::Service, "BaiduCloudStorageGetClientUploadFileInfoSet", {K::ProtectPassword});

const D smsLogin(SMSServiceStore::Service, "OperateLogin", {K::ProtectPassword});
const D smsKey(SMSServiceStore::Service, "CheckLoginKey", {K::SmsKey});

// The plain HTTP doors of a shop: its sale data and its pictures.
const D saleData("/UpLoad.ashx", "POST", {K::ShopKey});
const D pictures("/Command.ashx", "UploadFile", {K::ShopKey});
const D pictureAddress("/Command.ashx", "GetFileDownloadUrl", {K::ShopKey});
const D pictureDeletion("/Command.ashx", "DeleteFile", {K::ShopKey});

} // namespace file_SecretDeclarations
} // namespace
} // namespace quellix
