// Quellin's window: the server address, port and CGI text, the panes for the
// request sent and the answer received, and the socket of the current request.
#ifndef WIDGET_H
#define WIDGET_H

#include <QAbstractSocket>
#include <QWidget>

class QTcpSocket;

namespace Ui {
class Widget;
}

class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

private slots:
    void on_pushButton_call_cgi_clicked();
    void tcp_c_connected();
    void tcp_c_disconnected();
    void tcp_c_state_changed(QAbstractSocket::SocketState state);
    void tcp_c_error(QAbstractSocket::SocketError error);
    void tcp_c_readyRead();
    void on_pushButton_clear_log_clicked();

private:
    bool create_socket();

    QTcpSocket *tcp_c;  // empty until the first request and after each disconnect
    quint32 host_ip;    // Host-header address of the next request
    Ui::Widget *ui;
};

#endif
