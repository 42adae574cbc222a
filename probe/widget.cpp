#include "widget.h"

#include "cgi_request.h"
#include "ui_widget.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTextOption>

#include <new>

Widget::Widget(QWidget *parent)
    : QWidget(parent), tcp_c(nullptr), host_ip(0), ui(new Ui::Widget)
{
    ui->setupUi(this);
    // An answer without line breaks makes one long paragraph per read. At word
    // boundaries Qt's layout of such a paragraph grows with the square of its
    // length (a 1 MiB line froze the window for over a minute); broken
    // anywhere it grows with its length.
    ui->plainTextEdit_recv->setWordWrapMode(QTextOption::WrapAnywhere);
}

Widget::~Widget()
{
    // The QWidget base deletes a remaining socket while its connections to
    // this window still stand, and a connected socket aborts in its
    // destructor: cut the connections first so no slot runs on a window
    // that is half gone.
    if (tcp_c)
        tcp_c->disconnect(this);
    delete ui;
}

bool Widget::create_socket()
{
    tcp_c = new (std::nothrow) QTcpSocket(this);
    if (!tcp_c) {
        qDebug() << "new QTcpSocket fail return ";
        return false;
    }
    qDebug() << "new QTcpSocket connect signal slot ";
    // Unbounded, the socket hands over everything that arrived while the pane
    // was busy, and laying that out keeps it busy for longer still: a few
    // MiB in one read froze the window for seconds. Bounded, each read is laid
    // out in milliseconds and the rest waits in the kernel.
    tcp_c->setReadBufferSize(max_read_size);
    connect(tcp_c, &QTcpSocket::connected, this, &Widget::tcp_c_connected);
    connect(tcp_c, &QTcpSocket::disconnected, this, &Widget::tcp_c_disconnected);
    connect(tcp_c, &QTcpSocket::stateChanged, this, &Widget::tcp_c_state_changed);
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    connect(tcp_c, &QTcpSocket::errorOccurred, this, &Widget::tcp_c_error);
#else
    connect(tcp_c, QOverload<QAbstractSocket::SocketError>::of(&QTcpSocket::error), this,
            &Widget::tcp_c_error);
#endif
    connect(tcp_c, &QTcpSocket::readyRead, this, &Widget::tcp_c_readyRead);
    qDebug() << "new QTcpSocket connect server ";
    return true;
}

void Widget::on_pushButton_call_cgi_clicked()
{
    if (tcp_c)
        qDebug() << "old QTcpSocket connect server ";
    else if (!create_socket())
        return;

    const QString ip_text = ui->lineEdit_ip->text();
    const QString port_text = ui->lineEdit_port->text();
    host_ip = subnet_local_address(QHostAddress(ip_text).toIPv4Address());

    // Aborting an open connection emits disconnected() right here, whose
    // slot releases the socket; the request then needs a new one.
    tcp_c->abort();
    if (!tcp_c && !create_socket())
        return;

    tcp_c->connectToHost(ip_text, port_from_text(port_text), QIODevice::ReadWrite,
                         QAbstractSocket::AnyIPProtocol);
}

void Widget::tcp_c_connected()
{
    // The CGI text is read now, so an edit made while connecting is sent.
    const QString request = cgi_request_text(ui->plainTextEdit_cgi->toPlainText(), host_ip);
    const qint64 written = tcp_c->write(request.toUtf8());
    if (written == -1)
        qDebug() << "tcp_c_connected " << "send fail";
    else
        qDebug() << "tcp_c_connected " << "send success bytes:" << written;
    ui->plainTextEdit_send->appendPlainText(request);
}

void Widget::tcp_c_disconnected()
{
    qDebug() << "tcp_c_disconnected ";
    if (tcp_c) {
        qDebug() << "tcp_c_disconnected " << "deleteLater";
        tcp_c->deleteLater();
        tcp_c = nullptr;
    }
}

void Widget::tcp_c_state_changed(QAbstractSocket::SocketState state)
{
    if (const char *name = socket_state_name(state))
        qDebug() << "tcp_c_state_changed " << name;
    else
        qDebug() << "tcp_c_state_changed " << state;
}

void Widget::tcp_c_error(QAbstractSocket::SocketError error)
{
    if (const char *name = socket_error_name(error))
        qDebug() << "display_error" << name;
    else
        qDebug() << "display_error" << error;
}

void Widget::tcp_c_readyRead()
{
    qDebug() << "tcp_c_readyRead";
    ui->plainTextEdit_recv->appendPlainText(received_text(tcp_c->readAll()));
}

void Widget::on_pushButton_clear_log_clicked()
{
    ui->plainTextEdit_recv->clear();
    ui->plainTextEdit_send->clear();
}
