// Placeholder pages where the makers' web pages would be: the online-services
// start page, the WeChat shop and the two malls. Each shows the values of its
// query, so a look at the window tells what the program sent.
#include "HttpRouteRegistry.h"

#include <QString>

#include <httplib.h>

namespace quellix {
namespace {
namespace file_ClientAccess_Pages {

QString escaped(const std::string &text) { return QString::fromStdString(text).toHtmlEscaped(); }

HttpRouteRegistry::Handler page(const char *title)
{
    return [title](const HttpRouteRegistry::Context &, const httplib::Request &req, httplib::Response &res) {
        QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body><h2>%1</h2><table>")
                           .arg(QString::fromUtf8(title));
        for (const auto &[name, value] : req.params)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(escaped(name), escaped(value));
        html += QStringLiteral("</table></body></html>");
        res.set_content(html.toStdString(), "text/html; charset=utf-8");
    };
}

using R = HttpRouteRegistry::Registration;
const R online("GET", R"(/Halvorine/asp/OnlineStartInfo_Quellix\.aspx)", page("在线服务"));
const R weixin("GET", R"(/WeixinSample/WeiX/ShopInf\.aspx)", page("微信店铺"));
const R zelvane("GET", R"(/AjaxBin/Brige\.ashx)", page("Zelvane商城"));
const R lorvant("GET", R"(/LorvantSC/StartPage\.aspx)", page("Lorvant商城"));

} // namespace file_ClientAccess_Pages
} // namespace
} // namespace quellix
