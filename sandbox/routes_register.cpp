// Tessaly worker client — sandbox pages of registration: the registration agreement.
#include "Routes.h"
#include "Server.h"

namespace sandbox {
namespace {

// The agreement page as fixed HTML; the raw string keeps its markup and text as written, so the
// client gets it byte for byte.
const char* const kAgreement = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>用户注册协议</title>
<style>body{font-family:sans-serif;font-size:15px;line-height:1.6;color:#333;margin:16px}h1{font-size:18px}</style>
</head><body>
<h1>Tessaly 师傅用户注册协议</h1>
<p>一、师傅在注册前应仔细阅读本协议。注册即表示师傅同意遵守本协议及平台的各项规则。</p>
<p>二、师傅应提供真实、准确的手机号码与身份信息，并妥善保管帐号与密码。</p>
<p>三、师傅通过平台接单，应按约定时间完成配送、安装、保养或维修服务，并如实上传完工照片。</p>
<p>四、平台按订单结算服务费用；违反规则的帐号可能被停用。</p>
<p>五、本协议的解释权归平台所有。（沙盒演示文本）</p>
</body></html>
)";

const Registration routes([] {
    // The handler ignores the request and always answers 200 with the same body, under
    // "common/getRegisterProtocol".
    Server::page("common/getRegisterProtocol", [](const Request&) {
        return RawResponse{200, QByteArray(kAgreement), "text/html; charset=utf-8"};
    });
});

} // namespace
} // namespace sandbox
